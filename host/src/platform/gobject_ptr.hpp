/*
 * Deleters that let std::unique_ptr own GLib objects and g_malloc memory, so a scope's exit drops
 * the reference or frees the block.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace lanxi::platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Holds one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace lanxi::platform
