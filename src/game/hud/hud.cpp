#include "game/hud/hud.h"

#include <algorithm>
#include <cctype>

#include "engine/text/text_layout.h"
#include "engine/ui/text_block.h"
#include "engine/ui/ui_root.h"
#include "game/audio/sfx.h"
#include "game/hud/ending_backdrop.h"
#include "game/hud/interface_fit.h"
#include "game/hud/map_canvas.h"
#include "game/state/game.h"

namespace game {

using eng::ui::AnchorPreset;
using eng::ui::HAlign;
using eng::ui::TouchFilter;
using eng::ui::Vec2;

namespace {

// The dim behind a dialog; lighter over the ending's picture, which shows round the dialog.
const Color MODAL_DIM{0.02f, 0.02f, 0.02f, 0.78f};
const Color ENDING_DIM{0.02f, 0.02f, 0.02f, 0.3f};

template <class T>
T* put(eng::Node* parent, std::unique_ptr<T> child) {
  return static_cast<T*>(parent->add_child(std::move(child)));
}

// The prompt's backing: a dark plate behind the text that a tap on completes, like a button.
class PromptPlate : public eng::ui::Panel {
 public:
  PromptPlate(const eng::ui::FlatStyle& style, std::function<void()> tapped)
      : eng::ui::Panel(style, "prompt_plate"), tapped_(std::move(tapped)) {}

 protected:
  void on_touch(const eng::ui::TouchEvent& e) override {
    if (e.phase == eng::ui::TouchPhase::Down) finger_ = e.index;
    if (e.phase != eng::ui::TouchPhase::Up || e.index != finger_) return;
    finger_ = -1;
    if (!e.canceled && has_point(e.position) && visible_in_tree() && tapped_) tapped_();
  }

 private:
  std::function<void()> tapped_;
  int finger_ = -1;
};

bool is_hex6(std::string_view s) {
  return s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// U+2060 WORD JOINER: invisible, and it keeps the reader from taking the bracket as a tag.
constexpr std::string_view TAG_BREAK = "\xE2\x81\xA0";

}  // namespace

std::string bound_markup(std::string_view markup) {
  enum { BOLD, CENTER, COLOR, KINDS };
  int open[KINDS] = {0, 0, 0};
  int depth = 0;
  std::string out;
  out.reserve(markup.size());
  for (std::size_t i = 0; i < markup.size();) {
    const std::size_t close =
        markup[i] == '[' ? markup.find_first_of("[]", i + 1) : std::string_view::npos;
    if (close == std::string_view::npos || markup[close] != ']') {
      out.push_back(markup[i++]);
      continue;
    }
    const std::string_view tag = markup.substr(i + 1, close - i - 1);
    int opens = -1, closes = -1;
    if (tag == "b")
      opens = BOLD;
    else if (tag == "center")
      opens = CENTER;
    else if (tag.starts_with("color=") && is_hex6(tag.substr(6)))
      opens = COLOR;
    else if (tag == "/b")
      closes = BOLD;
    else if (tag == "/center")
      closes = CENTER;
    else if (tag == "/color")
      closes = COLOR;

    bool keep = false;
    if (opens >= 0 && depth < DIALOG_MARKUP_DEPTH) {
      ++open[opens];
      ++depth;
      keep = true;
    } else if (closes >= 0 && open[closes] > 0) {
      --open[closes];
      --depth;
      keep = true;
    }
    out.push_back('[');
    if (!keep) out.append(TAG_BREAK);  // shown as written
    out.append(tag);
    out.push_back(']');
    i = close + 1;
  }
  return out;
}

HUD::HUD(Game& game, Sfx& sfx, std::string name)
    : eng::ui::CanvasLayer(std::move(name), DRAW_INDEX), game_(game), sfx_(sfx) {}

HUD::~HUD() = default;

void HUD::on_enter_tree() {
  if (root_) return;  // built once, on the first entry
  set_draw_index(DRAW_INDEX);
  load_fonts();
  _build_status();
  ending_backdrop_ = add<EndingBackdrop>();
  ending_backdrop_->font = font;
  _build_modal();
  _build_toasts();
  _build_notice();
  if (eng::ui::UiRoot* u = ui()) {
    resize_conn_ = u->viewport_resized.connect([this](Vec2 logical) {
      _fit_body(logical);
      _place_toasts();
    });
    _fit_body(u->logical_size());
  } else {
    _fit_body({eng::ui::UiRoot::BASE_WIDTH, eng::ui::UiRoot::BASE_HEIGHT});
  }
  _place_toasts();
}

void HUD::on_exit_tree() { resize_conn_ = {}; }

void HUD::_build_status() {
  auto r = std::make_unique<eng::ui::Control>("root");
  r->set_anchor_preset(AnchorPreset::FullRect);
  r->set_touch_filter(TouchFilter::Ignore);
  r->set_keep_to_safe_area(true);  // clear of a phone's notch and rounded corners
  root_ = put(this, std::move(r));

  // Top right: where the player is and what to do next.
  auto* area_panel = put(root_, _panel());
  area_panel->place(AnchorPreset::TopRight, {0, 0}, {PANEL_MARGIN, PANEL_MARGIN});
  area_panel_ = area_panel;
  auto* area_col = area_panel->add<eng::ui::VStack>();
  area_col->set_min_size({418, 0});
  area_col->set_separation(6);
  area_col->set_touch_filter(TouchFilter::Ignore);
  area_label_ = put(area_col, _label("القرية المنسية", 20, GOLD, HAlign::Right, true));
  area_label_->set_name("area");
  objective_label_ =
      put(area_col, _label("ابحث عن مدخل الكهف شمال القرية", 19, PARCH, HAlign::Right));
  objective_label_->set_name("objective");
  objective_label_->set_wrap(true);
  objective_label_->set_min_size({390, 0});
  save_mark_ =
      put(area_col, _label(std::string(SAVE_MARK_TEXT), 16, SAVE_MARK_COLOR, HAlign::Right, true));
  save_mark_->set_name("save_mark");
  save_mark_->hide();

  // Top left: level and experience.
  auto* level_panel = put(root_, _panel());
  level_panel->place(AnchorPreset::TopLeft, {0, 0}, {12, 12});
  auto* level_col = level_panel->add<eng::ui::VStack>();
  level_col->set_min_size({220, 0});
  level_col->set_touch_filter(TouchFilter::Ignore);
  level_label_ = put(level_col, _label("المستوى 1", 20, GOLD, HAlign::Left, true));
  level_label_->set_name("level");
  xp_bar_ = level_col->add<eng::ui::ProgressBar>("xp_bar");
  xp_bar_->set_min_size({190, 10});
  xp_bar_->set_h_size(eng::ui::SizeMode::Begin);
  xp_bar_->set_range(0, float(Game::XP_PER_LEVEL));
  xp_bar_->set_value(0);
  xp_bar_->set_track_style(_sb({0.2f, 0.16f, 0.1f, 0.9f}, 5));
  xp_bar_->set_fill_style(_sb(GOLD, 5));

  // Under the level panel: bag, notebook, map, pause.
  auto* menu_row = root_->add<eng::ui::HStack>("menu_row");
  menu_row_ = menu_row;
  menu_row->place(AnchorPreset::TopLeft, {0, 0}, {MENU_ROW_LEFT, MENU_ROW_TOP});
  menu_row->set_separation(8);
  menu_row->set_right_to_left(true);  // the bag first, at the right end
  menu_row->set_touch_filter(TouchFilter::Ignore);
  struct Entry {
    const char* text;
    const char* action;
  };
  for (const Entry& e : {Entry{"حقيبة", "inventory"}, Entry{"دفتر", "notes"}, Entry{"خريطة", "map"},
                         Entry{"إيقاف", "pause"}}) {
    const std::string action = e.action;
    auto* b = put(menu_row, _button(
                                e.text, [this, action] { menu_action.emit(action); }, 18));
    b->set_min_size({78, SMALLEST_TARGET});
  }

  // The prompt's plate, beneath its text: as wide as the text and a margin, hidden with it, so
  // that the cream letters read on bright sand too. A tap on it is a tap on Interact.
  auto plate = std::make_unique<PromptPlate>(_sb(DARK, 10, eng::ui::darkened(GOLD, 0.4f), 1),
                                             [this] { prompt_tapped.emit(); });
  prompt_plate_ = put(root_, std::move(plate));
  prompt_plate_->place(AnchorPreset::CenterBottom, {PROMPT_PLATE_MARGIN * 2, 40}, {0, 130});
  prompt_plate_->hide();
  prompt_label_ = put(root_, _label("", 22, {1.0f, 0.95f, 0.8f, 1.0f}, HAlign::Center, true));
  prompt_label_->set_name("prompt");
  prompt_label_->place(AnchorPreset::CenterBottom, {520, 40}, {0, 130});
  prompt_label_->set_v_align(eng::ui::VAlign::Center);
  prompt_label_->set_touch_filter(TouchFilter::Ignore);  // the plate takes the taps
}

void HUD::_build_toasts() {
  // Above the modal (and beneath the touch controls the session adds last): a toast raised while
  // a dialog is open is read over it, not dimmed behind its backdrop.
  auto layer = std::make_unique<eng::ui::Control>("toast_layer");
  layer->set_anchor_preset(AnchorPreset::FullRect);
  layer->set_touch_filter(TouchFilter::Ignore);
  auto* l = put(this, std::move(layer));
  toast_box_ = l->add<eng::ui::VStack>("toast_box");
  toast_box_->place(AnchorPreset::CenterTop, {TOAST_WIDTH, 0}, {0, TOAST_TOP});
  toast_box_->set_separation(4);
  toast_box_->set_touch_filter(TouchFilter::Ignore);
}

void HUD::_place_toasts() {
  if (!toast_box_ || !area_panel_) return;
  // Centred at the top, unless that reaches under the area and objective panel in the top-right
  // corner: then beneath it.
  const eng::ui::UiRoot* u = ui();
  const float width = u ? u->logical_size().x : float(eng::ui::UiRoot::BASE_WIDTH);
  const float panel_w = area_panel_->minimum_size().x;
  const float panel_left = width - PANEL_MARGIN - panel_w;
  float top = TOAST_TOP;
  if ((width + TOAST_WIDTH) / 2 > panel_left - TOAST_GAP)
    top = std::max(top, PANEL_MARGIN + area_panel_->minimum_height_for(panel_w) + TOAST_GAP);
  // Nor over the menu row in the top-left corner, which a narrow screen brings under the column.
  if (menu_row_) {
    const eng::ui::Vec2 row = menu_row_->minimum_size();
    if ((width - TOAST_WIDTH) / 2 < MENU_ROW_LEFT + row.x + TOAST_GAP)
      top = std::max(top, MENU_ROW_TOP + row.y + TOAST_GAP);
  }
  // The lasting line first, the toasts beneath it.
  if (notice_panel_ && notice_panel_->visible()) {
    notice_panel_->place(AnchorPreset::CenterTop, {TOAST_WIDTH, 0}, {0, top});
    top += notice_panel_->minimum_height_for(TOAST_WIDTH) + TOAST_GAP;
  }
  toast_box_->place(AnchorPreset::CenterTop, {TOAST_WIDTH, 0}, {0, top});
}

void HUD::_build_modal() {
  modal_ = add<eng::ui::Control>("modal");
  modal_->set_anchor_preset(AnchorPreset::FullRect);
  modal_->set_touch_filter(TouchFilter::Take);
  modal_->hide();

  auto* backdrop = modal_->add<eng::ui::ColorRect>(MODAL_DIM, "backdrop");
  backdrop->set_anchor_preset(AnchorPreset::FullRect);
  backdrop->set_touch_filter(TouchFilter::Take);
  modal_dim_ = backdrop;

  auto* centre = modal_->add<eng::ui::CenterBox>("centre");
  centre->set_anchor_preset(AnchorPreset::FullRect);
  centre->set_touch_filter(TouchFilter::Ignore);
  centre->set_keep_to_safe_area(true);  // the backdrop covers the whole window, the frame not

  auto* frame = centre->add<eng::ui::Panel>(
      _sb({0.1f, 0.08f, 0.055f, 0.98f}, 14, eng::ui::darkened(GOLD, 0.2f), 2), "frame");
  frame->set_min_size({760, 0});

  auto* stack = frame->add<eng::ui::VStack>("stack");
  stack->set_separation(14);
  stack->set_touch_filter(TouchFilter::Ignore);
  modal_title_ = put(stack, _label("", 30, GOLD, HAlign::Center, true));
  modal_title_->set_name("title");

  modal_scroll_ = stack->add<eng::ui::ScrollBox>("scroll");
  modal_scroll_->set_indicator_color({GOLD.r, GOLD.g, GOLD.b, 0.5f});
  auto* content = modal_scroll_->add<eng::ui::VStack>("content");
  content->set_separation(14);
  content->set_touch_filter(TouchFilter::Ignore);
  // The settings' controls come first, above the text that describes them, so that a short
  // screen shows them without scrolling.
  extra_ = content->add<eng::ui::VStack>("extra");
  extra_->set_separation(8);
  extra_->set_touch_filter(TouchFilter::Ignore);
  extra_->hide();
  // The scroll indicator runs down the right edge, where right-to-left lines begin: keep them
  // apart.
  auto* body_margin = content->add<eng::ui::MarginBox>("body_margin");
  body_margin->set_margins({12, 0, 12, 0});
  body_margin->set_touch_filter(TouchFilter::Ignore);
  modal_body_ = body_margin->add<eng::ui::RichTextLabel>("", "body");
  modal_body_->set_font(font);
  modal_body_->set_font_size(BODY_TEXT_SIZE);
  modal_body_->set_color(PARCH);
  modal_body_->set_synthetic_bold(false);
  modal_body_->set_min_size({700, 240});

  // The map takes the body's place, and scrolls as the body does where the screen is short.
  map_slot_ = content->add<eng::ui::CenterBox>("map_slot");
  map_slot_->set_touch_filter(TouchFilter::Ignore);
  map_slot_->hide();

  modal_buttons_ = stack->add<eng::ui::HStack>("buttons");
  modal_buttons_->set_separation(14);
  modal_buttons_->set_right_to_left(true);  // the first button at the right end, as one reads
  modal_buttons_->set_h_size(eng::ui::SizeMode::Center);
  modal_buttons_->set_touch_filter(TouchFilter::Ignore);
}

void HUD::_build_notice() {
  // In the toasts' layer, above the modal: read over the main menu, not dimmed behind it.
  auto panel = std::make_unique<eng::ui::Panel>(
      _sb({0.16f, 0.06f, 0.04f, 0.95f}, 8, SAVE_MARK_COLOR, 1), "notice");
  notice_panel_ = put(toast_box_->parent(), std::move(panel));
  notice_panel_->set_touch_filter(TouchFilter::Ignore);
  notice_label_ =
      put(notice_panel_, _label("", 19, {1.0f, 0.9f, 0.8f, 1.0f}, HAlign::Center, true));
  notice_label_->set_min_size({500, 0});
  notice_label_->set_wrap(true);
  notice_panel_->hide();
}

void HUD::_fit_body(Vec2 logical) {
  // Title, button row, the stack's gaps and the frame's margins stay; the body gets the rest.
  eng::ui::TextBlock probe;
  probe.set_text("ا");
  probe.set_font(font, 30);
  const float title_h = probe.natural_size().y;
  const float rest = 2 * DIALOG_MARGIN + 16 + title_h + 2 * 14 + 54;
  // On a short screen (a phone at a large size) the body keeps a few lines and scrolls, and
  // gives up its least height rather than push the buttons off the screen.
  const float room = std::max(BODY_LEAST_HEIGHT, logical.y - rest);
  modal_scroll_->set_max_height(room);
  modal_body_->set_min_size({700, std::min(240.0f, room)});
}

// --- status ---

void HUD::set_area(const std::string& name) { area_label_->set_text(name); }

void HUD::set_objective(const std::string& text) {
  if (text == objective_label_->text()) return;  // the session passes it every frame
  objective_label_->set_text(text);
  _place_toasts();  // the panel may have grown or shrunk by a line
}

void HUD::set_prompt(const std::string& text) {
  if (text == prompt_label_->text()) return;  // the session passes it every frame
  prompt_label_->set_text(text);
  prompt_plate_->set_visible(!text.empty());
  if (text.empty()) return;
  eng::ui::TextBlock probe;
  probe.set_text(text);
  probe.set_font(font_bold, prompt_label_->font_size());
  const float width = std::min(520.0f, probe.natural_size().x + 2 * PROMPT_PLATE_MARGIN);
  prompt_plate_->set_min_size({width, 40});
}

void HUD::update_xp(int xp, int level) {
  level_label_->set_text("المستوى " + _arabic_num(level));
  const int per = Game::XP_PER_LEVEL;
  xp_bar_->set_value(float(((xp % per) + per) % per));
}

void HUD::toast(const std::string& msg) {
  // At most MAX_TOASTS at once: the oldest still shown makes room at once.
  std::vector<eng::ui::Control*> shown;
  for (const auto& c : toast_box_->children())
    if (!c->is_queued_for_deletion())
      if (auto* k = dynamic_cast<eng::ui::Control*>(c.get())) shown.push_back(k);
  for (std::size_t i = 0; i + MAX_TOASTS <= shown.size(); ++i) {
    shown[i]->hide();
    shown[i]->queue_free();
  }
  auto* panel = toast_box_->add<eng::ui::Panel>(_sb({0.12f, 0.09f, 0.05f, 0.92f}, 8), "toast");
  panel->set_touch_filter(TouchFilter::Ignore);
  auto* text = put(panel, _label(msg, 19, {1.0f, 0.93f, 0.72f, 1.0f}, HAlign::Center, true));
  text->set_min_size({500, 0});
  text->set_wrap(true);
  // Each toast has its own timeline, so they leave in the order they came.
  const eng::Handle<eng::ui::Panel> h = panel->handle_as<eng::ui::Panel>();
  create_tween()
      .wait(2.6)
      .property<float>([h] { return h ? h->opacity() : 0.0f; },
                       [h](const float& v) {
                         if (auto* p = h.get()) p->set_opacity(v);
                       },
                       0.0f, 0.6)
      .callback([h] {
        if (auto* p = h.get()) p->queue_free();
      });
}

void HUD::set_notice(const std::string& text) {
  if (text == notice_label_->text()) return;
  notice_label_->set_text(text);
  notice_panel_->set_visible(!text.empty());
  _place_toasts();
}

void HUD::set_save_mark(bool shown) {
  if (shown == save_mark_->visible()) return;
  save_mark_->set_visible(shown);
  _place_toasts();  // the panel beside the toasts grew or shrank
}

const std::string& HUD::notice_text() const { return notice_label_->text(); }

bool HUD::save_mark_shown() const { return save_mark_->visible(); }

const std::string& HUD::area_text() const { return area_label_->text(); }

const std::string& HUD::objective_text() const { return objective_label_->text(); }

const std::string& HUD::level_text() const { return level_label_->text(); }

float HUD::xp_value() const { return xp_bar_->value(); }

float HUD::xp_max() const { return xp_bar_->max_value(); }

const std::string& HUD::prompt_text() const { return prompt_label_->text(); }

std::vector<std::string> HUD::toasts() const {
  std::vector<std::string> out;
  for (const auto& panel : toast_box_->children())
    if (!panel->is_queued_for_deletion())
      if (auto* text = dynamic_cast<const eng::ui::Label*>(panel->child(0)))
        out.push_back(text->text());
  return out;
}

void HUD::set_blocking(bool v) {
  if (v == blocking) return;
  blocking = v;
  ui_blocking_changed.emit(v);
}

std::string HUD::_arabic_num(long long n) {
  const std::string western = std::to_string(n);
  std::string out;
  out.reserve(western.size() * 2);
  for (char c : western) {
    if (c >= '0' && c <= '9') {
      // U+0660 + d is 0xD9 0xA0 + d in UTF-8.
      out.push_back(char(0xD9));
      out.push_back(char(0xA0 + (c - '0')));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// --- the modal ---

const std::string& HUD::modal_title() const { return modal_title_->text(); }

const std::string& HUD::modal_body() const { return modal_body_->text(); }

bool HUD::modal_visible() const { return modal_->visible(); }

std::vector<std::string> HUD::modal_buttons() const {
  std::vector<std::string> out;
  for (const auto& c : modal_buttons_->children())
    if (auto* b = dynamic_cast<const eng::ui::Button*>(c.get()); b && !b->is_queued_for_deletion())
      out.push_back(b->text());
  return out;
}

MapCanvas* HUD::map_canvas() const { return map_.get(); }

void HUD::show_dialog(const std::string& title, const std::string& body) {
  sfx_.play("click", 1.0f, -10.0f);
  _open(title, body, {});
}

void HUD::show_dialog_buttons(const std::string& title, const std::string& body,
                              std::vector<DialogButton> buttons) {
  _open(title, body, std::move(buttons));
}

void HUD::close_modal() {
  modal_->hide();
  set_blocking(false);
}

void HUD::_open(const std::string& title, const std::string& body,
                std::vector<DialogButton> buttons) {
  modal_title_->set_text(title);
  modal_body_->set_text(bound_markup(body));
  // A dialog may open while the map is shown (the ending check runs in that frame): text again.
  _remove_map();
  modal_body_->show();
  modal_scroll_->show();
  modal_scroll_->set_scroll(0);
  for (const auto& c : extra_->children()) c->queue_free();
  extra_->hide();
  _clear_buttons();
  if (buttons.empty()) buttons.push_back({"تم", [this] { close_modal(); }, ButtonRole::Close});
  eng::ui::Control* first = _add_buttons(std::move(buttons));
  if (focus_on_open && first) first->grab_focus();
  _show_modal();
}

void HUD::_clear_buttons() {
  // The running action may belong to one of them: they go at the end of the frame, unseen now.
  for (const auto& c : modal_buttons_->children()) {
    if (c->is_queued_for_deletion()) continue;
    if (auto* b = dynamic_cast<eng::ui::Control*>(c.get())) b->hide();
    c->queue_free();
  }
  button_roles_.clear();
}

eng::ui::Control* HUD::_add_buttons(std::vector<DialogButton> buttons) {
  eng::ui::Control* first = nullptr;
  for (DialogButton& entry : buttons) {
    auto* b = put(modal_buttons_, _button(entry.text, std::move(entry.action)));
    b->set_min_size({150, 54});
    button_roles_.emplace_back(b, entry.role);
    if (!first) first = b;
  }
  return first;
}

bool HUD::back() {
  if (!modal_->visible()) return false;
  for (const ButtonRole wanted : {ButtonRole::Close, ButtonRole::Cancel})
    for (const auto& [b, role] : button_roles_)
      if (role == wanted && b->visible() && !b->is_queued_for_deletion())
        return b->on_nav(eng::ui::NavKey::Accept);
  return false;
}

bool HUD::navigate(eng::ui::NavKey key) {
  eng::ui::UiRoot* u = ui();
  if (!u || !modal_->visible()) return false;
  return u->navigate(key, *modal_);
}

void HUD::ensure_focus() {
  if (!modal_->visible() || !focused_text().empty()) return;
  eng::ui::Control* first = nullptr;
  auto pick = [&first](eng::ui::Control& under, auto& self) -> void {
    for (const auto& c : under.children()) {
      auto* k = dynamic_cast<eng::ui::Control*>(c.get());
      if (first || !k || !k->visible() || k->is_queued_for_deletion()) continue;
      if (k->focusable())
        first = k;
      else
        self(*k, self);
    }
  };
  if (extra_->visible()) pick(*extra_, pick);
  if (!first) pick(*modal_buttons_, pick);
  if (first) first->grab_focus();
}

std::string HUD::focused_text() const {
  const eng::ui::UiRoot* u = ui();
  const eng::ui::Control* f = u ? u->focused() : nullptr;
  if (!f || !modal_->visible() || !f->visible_in_tree()) return {};
  for (const eng::Node* n = f; n; n = n->parent())
    if (n == modal_) {
      if (auto* b = dynamic_cast<const eng::ui::Button*>(f)) return b->text();
      return f->name();
    }
  return {};
}

void HUD::_show_modal() {
  modal_dim_->set_color(ending_backdrop_->visible() ? ENDING_DIM : MODAL_DIM);
  modal_->show();
  set_blocking(true);
}

void HUD::_remove_map() {
  if (MapCanvas* m = map_.get()) {
    m->hide();
    m->queue_free();
  }
  map_.reset();
  map_slot_->hide();
}

void HUD::open_map() {
  modal_title_->set_text("خريطة القرية المنسية");
  for (const auto& c : extra_->children()) c->queue_free();
  extra_->hide();
  _clear_buttons();
  _remove_map();
  modal_body_->hide();
  modal_scroll_->set_scroll(0);
  MapPlan plan = map_plan ? map_plan() : MapPlan{};
  if (!map_plan)
    if (const eng::Node3D* p = player_ref.get()) {
      const glm::vec3 at = p->global_position();
      plan.player = glm::vec2(at.x, at.z);
      plan.player_yaw = p->rotation().y;
    }
  auto* m = map_slot_->add<MapCanvas>(std::move(plan), this);
  map_ = m->handle_as<MapCanvas>();
  map_slot_->show();
  eng::ui::Control* close = _add_buttons({{"إغلاق", [this] { _close_map(); }, ButtonRole::Close}});
  if (focus_on_open && close) close->grab_focus();
  _show_modal();
}

void HUD::_close_map() {
  modal_body_->show();
  modal_scroll_->show();
  _remove_map();
  close_modal();
}

}  // namespace game
