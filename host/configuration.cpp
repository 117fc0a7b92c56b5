/*
 * Connects a plug-in's class factory to the host. load_definition asks the factory for a plotter
 * definition and a capabilities loader, then has the loader fill that definition. print_definition
 * writes the meta capabilities and each capability group that is present to a stream, one item per
 * line. set_driver_directory passes an absolute form of the directory to the host stub, or clears
 * it when the directory is empty. Local helpers turn wide strings, printable areas and custom
 * defaults into printable text.
 */
#include "host/configuration.h"

#include <filesystem>

#include "testing/hoststub.h"
#include "win32/text.h"

namespace plothost {
namespace {

// A null wide string prints as empty and is never passed to the conversion.
std::string utf8(const wchar_t* text) { return wintext::to_utf8(text ? text : L""); }

// Two decimals per bound; for example, x 0..210 and y 0..297 give "0.00-210.00 x 0.00-297.00 mm".
// snprintf truncates the text to the 96-byte buffer.
std::string area(const HT_Printable_Area& a) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f-%.2f x %.2f-%.2f mm", a.x_min, a.x_max, a.y_min, a.y_max);
  return text;
}

// Only Long_Data is printed as a number, for example "42 (long)". Every other kind is read as
// string data and quoted, for example "\"A4\" (string)". A missing default prints as "(none)".
std::string custom_value(const HT_Custom_Data* data) {
  if (!data) return "(none)";
  if (data->get_kind() == HT_Custom_Data::Long_Data)
    return std::to_string(static_cast<const HT_Long_Custom_Data*>(data)->get_value()) + " (long)";
  std::string text = "\"";
  text += utf8(static_cast<const HT_String_Custom_Data*>(data)->get_value());
  text += "\" (string)";
  return text;
}

}  // namespace

void set_driver_directory(const std::string& directory) {
  if (directory.empty()) {
    hoststub::unset_printer_driver_directory();
    return;
  }
  // If std::filesystem::absolute fails, `ec` is set and the directory is passed on as given.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(directory, ec);
  hoststub::set_printer_driver_directory(wintext::from_utf8(ec ? directory : absolute.string()));
}

HT_Smart_Pointer<HT_Plotter_Definition> load_definition(const Plugin& plugin,
                                                        HT_Smart_Pointer<HT_Error_Handler> handler,
                                                        std::string& error) {
  // The factory lives only until this function returns. The definition is a smart pointer and
  // outlives it; the loader is destroyed on return.
  std::unique_ptr<HT_Plotter_Class_Factory> factory(plugin.create_class_factory());
  if (!factory) {
    error = "the plug-in exports no class factory";
    return nullptr;
  }
  HT_Smart_Pointer<HT_Plotter_Definition> definition(factory->HD_Create_Plotter_Definition(handler));
  if (!definition) {
    error = "the plug-in could not create its plotter definition";
    return nullptr;
  }
  std::unique_ptr<HT_Caps_Loader> loader(factory->HD_Create_Caps_Loader(handler));
  if (!loader) {
    error = "the plug-in could not create its capabilities loader";
    return nullptr;
  }
  // Steps run in order: factory, definition, loader, then a Replace load into the definition. On
  // failure, each report the handler has collected is added to `error` on its own indented line.
  if (!loader->Load(definition, HT_Caps_Loader::Replace)) {
    error = "the capabilities loader failed";
    for (const auto& report : handler->reports()) error += "\n  " + wintext::to_utf8(report.text);
    return nullptr;
  }
  return definition;
}

// Each section prints only when its pointer is non-null. When plotter capabilities are missing,
// output stops after the meta block.
void print_definition(const HT_Plotter_Definition& definition, std::FILE* out) {
  if (const HT_Meta_Capabilities* meta = definition.get_meta_capabilities()) {
    std::fprintf(out, "meta capabilities\n");
    std::fprintf(out, "  driver path: %s\n", utf8(meta->get_driver_path()).c_str());
    std::fprintf(out, "  driver version: %s\n", utf8(meta->get_driver_version()).c_str());
    std::fprintf(out, "  maker:%s\n", utf8(meta->get_driver_maker()).c_str());
    if (const HT_Family* f = meta->get_family())
      std::fprintf(out, "  family: %s | %s\n", utf8(f->get_family_name()).c_str(), utf8(f->get_family_info()).c_str());
    if (const HT_Model* m = meta->get_model()) {
      std::fprintf(out, "  model: %s | %s\n", utf8(m->get_model_name()).c_str(), utf8(m->get_model_info()).c_str());
      std::fprintf(out, "  operating system: %s\n", utf8(m->get_os_version()).c_str());
      std::fprintf(out, "  locales: %s\n", utf8(m->get_locales()).c_str());
    }
  }
  const HT_Plotter_Capabilities* caps = definition.get_plotter_capabilities();
  if (!caps) return;
  if (const HT_Media_Capabilities* media = caps->get_media_capabilities()) {
    std::fprintf(out, "media sources:");
    for (const std::wstring& s : media->get_sources()) std::fprintf(out, " %s", wintext::to_utf8(s).c_str());
    std::fprintf(out, "\nmedia sizes (%zu)\n", media->get_sizes().size());
    for (const HT_Media_Size& size : media->get_sizes()) {
      // Each size's description is looked up by name. When none is found, a value-initialised
      // extent is printed and the scaling note is left out.
      const HT_Media_Description* d = media->find_description(size.get_description_name());
      HT_Media_Extent e = d ? d->get_extent() : HT_Media_Extent{};
      std::fprintf(out, "  %s: %s %.2f x %.2f mm, printable %s%s\n", utf8(size.get_name()).c_str(),
                   utf8(size.get_description_name()).c_str(), e.width, e.length,
                   area(size.get_printable_area()).c_str(), d && d->get_flag() ? ", scaled by the resolution" : "");
    }
  }
  if (const HT_ResColorMem_Capabilities* rcm = caps->get_res_color_mem_capabilities()) {
    std::fprintf(out, "colour settings (%d)\n", rcm->get_entry_count());
    for (int i = 0; i < rcm->get_entry_count(); ++i) {
      const HT_ResColorMem_Entry* e = rcm->get_entry(i);
      std::fprintf(out, "  %d %s: depth %d, colour system %d, resolutions", i, utf8(e->get_name()).c_str(),
                   e->get_depth(), e->get_color_system());
      // Resolutions are comma-separated after the first; for example, 300 and 600 dpi entries
      // print as " 300x300, 600x600 dpi".
      for (int r = 0; r < e->get_resolution_count(); ++r) {
        const float* xy = e->get_resolution(r)->get_resolution_xy();
        std::fprintf(out, "%s %gx%g", r ? "," : "", double(xy[0]), double(xy[1]));
      }
      std::fprintf(out, " dpi\n");
    }
  }
  if (const HT_Custom_Capabilities* custom = caps->get_custom_capabilities()) {
    std::fprintf(out, "custom settings (%d)\n", custom->count());
    // Each custom entry prints its key and its default, converted by custom_value.
    for (int i = 0; i < custom->count(); ++i)
      std::fprintf(out, "  %s = %s\n", utf8(custom->at(i)->get_key()).c_str(),
                   custom_value(custom->at(i)->get_default()).c_str());
  }
  // The I/O section prints its two values only when the capabilities have one.
  if (const HT_Plotter_IO_Capabilities* io = caps->get_io_capabilities())
    std::fprintf(out, "plotter output values: %d, %d\n", io->get_io_value_first(), io->get_io_value_second());
}

}  // namespace plothost
