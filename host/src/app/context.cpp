/*
 * Checks the asset table, the icons and the window sizes, and gathers them into one context from
 * which the page's addresses are put together; the first failed check throws ContextError, so a
 * context that is returned has passed them all.
 */
#include "app/context.hpp"

namespace lanxi::app {

std::string AppContext::origin() const {
  return std::string(kScheme) + "://" + std::string(kOriginHost);
}

std::string AppContext::start_url() const {
  return origin() + "/" + std::string(window.start_page);
}

AppContext build_context(const store::Table& assets, std::span<const std::string_view> icons) {
  if (!store::is_consistent(assets)) {
    throw ContextError("the embedded asset table is inconsistent");
  }
  constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
  for (const std::string_view icon : icons) {
    if (!icon.starts_with(kPngSignature)) throw ContextError("an application icon is not a PNG");
  }
  AppContext context;
  context.icon_images.assign(icons.begin(), icons.end());
  // Kept by address: the table must outlive the context.
  context.assets = &assets;
  const WindowTable& window = context.window;
  if (window.min_width > window.width || window.min_height > window.height) {
    throw ContextError("the window's initial size is below its minimum");
  }
  return context;
}

}  // namespace lanxi::app
