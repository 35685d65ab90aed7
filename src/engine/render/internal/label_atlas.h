#pragma once
// Text signs rasterized into shared atlas pages, once per change of text, font or size: two
// coverage channels (letters, outline) so that the colours stay per-sign values the shader
// applies. Signs of one page are drawn in one instanced draw.
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/internal/gl_objects.h"
#include "engine/render/nodes.h"
#include "engine/text/font.h"

namespace eng {

class LabelAtlas {
 public:
  static constexpr int PAGE = 1024;  // side of a page; a larger sign gets a page of its own size
  static constexpr int PADDING = 4;  // empty pixels around each sign, so mip levels do not bleed
  static constexpr std::size_t MAX_PAGES = 4;  // when full, everything is rasterized anew

  struct Placement {
    std::size_t page = 0;
    glm::vec4 rect{0.0f};    // u, v, width, height in the page
    glm::vec2 size{0.0f};    // metres
    glm::vec2 offset{0.0f};  // from the sign's origin to the quad's centre, metres
  };

  // Where the sign is in the atlas, rasterizing it when needed; null when it shows nothing (an
  // empty text or a font that does not load).
  const Placement* place(Label3D& label);
  // Remakes the mip levels of the pages that changed; before drawing.
  void finish();
  // Forgets the signs that place() did not see since the last sweep.
  void sweep();

  GLuint page_texture(std::size_t page) const { return pages_[page].texture.get(); }
  std::size_t page_count() const { return pages_.size(); }
  std::size_t rasterized() const { return rasterized_; }  // signs rasterized so far

 private:
  struct Page {
    gl::Texture texture;
    int size = PAGE;
    int shelf_y = 0, shelf_height = 0, cursor_x = 0;
    bool dirty = false;  // mip levels to remake
  };
  struct Entry {
    Handle<Node> node;
    std::uint64_t version = 0;
    int font_size = 0, outline = 0;
    float pixel_size = 0.0f;
    std::string font_path;
    bool seen = false;
    bool valid = false;
    Placement placement;
  };

  Font* font(const std::string& path);
  [[nodiscard]] bool rasterize(Label3D& label, Entry& e);
  [[nodiscard]] bool allocate(int w, int h, std::size_t& page, int& x, int& y);
  void clear();

  std::map<std::string, std::unique_ptr<Font>> fonts_;
  std::unordered_map<const Label3D*, Entry> entries_;
  std::vector<Page> pages_;
  std::vector<std::uint8_t> scratch_;
  std::size_t rasterized_ = 0;
  bool clear_pending_ = false;
};

}  // namespace eng
