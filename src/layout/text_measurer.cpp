// The font cache of a font system; see text_measurer.h.
#include "layout/text_measurer.h"

namespace kv {

const Font* FontSystem::Get(const FontSpec& spec) {
  auto found = fonts_.find(spec);
  if (found != fonts_.end()) return found->second.get();
  std::unique_ptr<Font> made = Make(spec);
  const Font* font = made.get();
  // A font that cannot be made is asked for again next time: the device may have
  // come back.
  if (made) fonts_.emplace(spec, std::move(made));
  return font;
}

}  // namespace kv
