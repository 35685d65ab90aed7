#pragma once
// The Arabic paragraphs the text and interface benches lay out: about 300 code points of story,
// with a few digits among the letters, as a long dialog or toast carries.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text/utf8.h"

namespace bench {

// The first `n` code points of `text`.
inline std::string first_code_points(std::string_view text, int n) {
  std::size_t pos = 0;
  for (int i = 0; i < n && pos < text.size(); ++i) eng::decode_utf8(text, pos);
  return std::string(text.substr(0, pos));
}

// A village tale with Western and Arabic-Indic digits in it, 300 code points of it.
inline const std::string& village_tale_300() {
  static const std::string text = first_code_points(
      "في قديم الزمان كانت هناك قرية صغيرة تقع بين الجبال والنخيل، يعيش أهلها على الزراعة "
      "والتجارة. وفي يوم من الأيام اكتشف الناس 3 أبواب حجرية مغلقة، وعلى كل باب نقش غامض يحمل "
      "١٠ رموز قديمة. قال الحكيم: من يحل الألغاز الأربعة يفتح طريق الكهف الكبير ويجد الكنز "
      "المدفون منذ 200 سنة، فانطلق الشباب يبحثون في الأزقة والبيوت عن الألواح الحجرية والمفاتيح.",
      300);
  return text;
}

}  // namespace bench
