// The host's renderer and device data: the action table through which the host's renderer
// draws, the renderer options, and the base of every plotter device with its life cycle.
#pragma once

#include <cstdint>

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "heidi/ht_palette.h"
#include "heidi/ht_types.h"

// Only pointers to the plotter definition are held here, so a declaration is enough.
class HT_Plotter_Definition;

// Action indexes of the renderer's action table that plotter devices install.
enum HT_Action_Index {
  // Each index is a slot of m_actions, so every value must stay below HT_ACTION_COUNT.
  HT_ACTION_DRAW_DCI_POLYTRIANGLE = 13,
  HT_ACTION_DRAW_DCI_DOT = 87,
  HT_ACTION_DRAW_IMAGE_FLOAT = 89,
  HT_ACTION_DRAW_DCI_IMAGE = 91,
  HT_ACTION_DRAW_RGB32_IMAGE = 97,
  HT_ACTION_DRAW_INDEX8_IMAGE = 101,
  HT_ACTION_DRAW_DCI_BITONAL_IMAGE = 105,
  HT_ACTION_CLEAR_DRAWING_BUFFER = 114,
  // This is the table's length, not an action: m_actions holds 128 records, indexes 0 to 127.
  HT_ACTION_COUNT = 128,
};

using HT_Action_Function = void (*)();

// One slot of the action table. The function is stored as the common type HT_Action_Function, so a
// caller must convert it to the signature that goes with the slot's index before calling it.
struct HT_Action_Record {
  void* renderer = nullptr;
  HT_Action_Function function = nullptr;
  int data = 0;
  bool enabled = false;
};

// How a bitonal image's bits map to ink.
struct HT_Bitonal_Format {
  // The default 0 is neither HT_BITONAL_SET_IS_LIGHT (1) nor HT_BITONAL_SET_IS_DARK (3).
  int kind = 0;
};

// A plain settings record: every setter stores its value unchecked, so keeping values in range is
// the caller's job.
class HT_Renderer_Options : public HT_Object {
 public:
  void set_buffer_depth(int depth) { m_buffer_depth = depth; }
  int buffer_depth() const { return m_buffer_depth; }
  void set_pixel_aspect(float aspect) { m_pixel_aspect = aspect; }
  float pixel_aspect() const { return m_pixel_aspect; }
  void set_window_origin(int x, int y) {
    m_origin_x = x;
    m_origin_y = y;
  }
  int window_origin_x() const { return m_origin_x; }
  int window_origin_y() const { return m_origin_y; }
  void set_window_size(int w, int h) {
    m_width = w;
    m_height = h;
  }
  int window_width() const { return m_width; }
  int window_height() const { return m_height; }
  // Setting the whole struct or only its kind comes to the same, since kind is its single field.
  void set_bitonal_format(const HT_Bitonal_Format& f) { m_bitonal = f; }
  void set_bitonal_format(int kind) { m_bitonal.kind = kind; }
  const HT_Bitonal_Format& bitonal_format() const { return m_bitonal; }
  // 0 = 8-bit palette, 1 = 32-bit RGB, 2 = bitonal.
  void set_color_system(int system) { m_color_system = system; }
  int color_system() const { return m_color_system; }
  // The options keep a copy of the palette.
  void set_palette(const HT_Palette& palette) {
    // Copy assignment takes all 256 entries, the scratch word and the used count. HT_Counted's
    // assignment leaves this palette's reference count as it was, so references already taken to
    // the options' palette stay counted.
    m_palette = palette;
    m_has_palette = true;
  }
  const HT_Palette& palette() const { return m_palette; }
  // False until the first set_palette. Nothing here clears it again.
  bool has_palette() const { return m_has_palette; }
  void set_pattern_scale(double scale) { m_pattern_scale = scale; }
  double pattern_scale() const { return m_pattern_scale; }

 private:
  int m_buffer_depth = 0;
  float m_pixel_aspect = 1.0f;
  int m_origin_x = 0, m_origin_y = 0;
  int m_width = 0, m_height = 0;
  HT_Bitonal_Format m_bitonal;
  // Default 0, the 8-bit palette system by the setter's comment.
  int m_color_system = 0;
  // Held by value; HT_Palette() clears it, so palette() reads all zeros before any set_palette.
  HT_Palette m_palette;
  bool m_has_palette = false;
  double m_pattern_scale = 1.0;
};

// An empty option table that carries only HT_Object's virtual destructor and allocator.
class HT_Option_Table : public HT_Object {};

class HT_Plotter_Options : public HT_Object {
 public:
  void set_fat_dots_as_squares(bool on) { m_fat_dots = on; }
  bool fat_dots_as_squares() const { return m_fat_dots; }

 private:
  bool m_fat_dots = true;
};

// Renderer state shared by reference count: a table of 128 action slots, separate requested and
// current options, an option table, plotter options, the definition pointer and a shared error
// handler.
class HT_Renderer_Data : public HT_Counted {
 public:
  HT_Renderer_Data();
  ~HT_Renderer_Data() override;

  // Installs f at an action index for this renderer; a null f only disables the action.
  void set_action(int index, HT_Action_Function f);
  // Indexes the array directly, so index must lie in 0..HT_ACTION_COUNT-1.
  const HT_Action_Record& action(int index) const { return m_actions[index]; }
  // With false the host's own standard actions are switched off.
  void set_standard_actions(bool on);
  bool standard_actions() const { return m_standard_actions; }

  // Requested and current options are separate members; writing one leaves the other unchanged.
  HT_Renderer_Options& requested_options() { return m_requested_options; }
  const HT_Renderer_Options& requested_options() const { return m_requested_options; }
  HT_Renderer_Options& current_options() { return m_current_options; }
  const HT_Renderer_Options& current_options() const { return m_current_options; }
  HT_Option_Table& base_option_table() { return m_option_table; }
  HT_Plotter_Options& plotter_options() { return m_plotter_options; }

 protected:
  // Protected so that derived devices reach the table and options directly. The plotter device's
  // accessors hand out m_requested_options and m_option_table.
  HT_Action_Record m_actions[HT_ACTION_COUNT];
  // On by default until set_standard_actions(false) is called.
  bool m_standard_actions = true;
  HT_Renderer_Options m_requested_options;
  HT_Renderer_Options m_current_options;
  HT_Option_Table m_option_table;
  HT_Plotter_Options m_plotter_options;

 public:
  // The plotter definition the device owns (null until the first one is set).
  HT_Plotter_Definition* m_definition = nullptr;
  // Copying into this pointer adds a reference to the handler, and the smart pointer releases it
  // when the renderer is destroyed.
  HT_Smart_Pointer<HT_Error_Handler> m_error_handler;
};

// Adds nothing to the renderer data; it only stands between the renderer and the plotter device.
class HT_Device_Data : public HT_Renderer_Data {};

// The base of every plotter device. The virtual operations stand in the host's slot order;
// the host implements the *_all drivers, which call the device's own operations.
class HT_Plotter_Device_Data : public HT_Device_Data {
 public:
  HT_Plotter_Device_Data() = default;
  // The trailing numbers give each operation's slot. Inserting, removing or reordering a virtual
  // here shifts every later slot.
  ~HT_Plotter_Device_Data() override = default;                                                      // 0
  virtual int null_query() { return 0; }                                                             // 1
  // Both option accessors hand out the requested options, not the current ones.
  virtual const HT_Renderer_Options& renderer_options_const() const { return m_requested_options; }  // 2
  virtual HT_Renderer_Options& renderer_options() { return m_requested_options; }                    // 3
  virtual void optimize_current_options() {}                                                         // 4
  virtual void optimize_current_renderer_options(HT_Renderer_Data&) {}                               // 5
  virtual HT_Option_Table& option_table() { return m_option_table; }                                 // 6
  // Answers 1 unless a device overrides it.
  virtual int establish_configuration() { return 1; }                                                // 7
  virtual int establish_all();                                                                       // 8
  virtual void begin_picture(HT_Document_Info*) {}                                                   // 9
  virtual void begin_picture_all(HT_Document_Info* info);                                            // 10
  virtual void end_picture() {}                                                                      // 11
  virtual void end_picture_all();                                                                    // 12
  virtual void update(const HT_Int_Rectangle&) {}                                                    // 13
  virtual void update_all(const HT_Int_Rectangle& area);                                             // 14
  virtual void empty_hook() {}                                                                       // 15
  // The default ignores its argument and leaves m_definition as it is.
  virtual void set_plotter_definition(const HT_Plotter_Definition*) {}                               // 16
  // The handler comes by value and is assigned, so the device holds its own reference. Passing a
  // null pointer drops the old handler.
  virtual void set_error_handler(HT_Smart_Pointer<HT_Error_Handler> handler) {                       // 17
    m_error_handler = handler;
  }
  // The default answers null whatever m_definition holds.
  virtual HT_Plotter_Definition* get_plotter_definition() { return nullptr; }  // 18
  virtual void get_banding_requirements() {}                                   // 19
  virtual void get_banding_rectangle() {}                                      // 20
  // Every query from here down defaults to off. set_plot_transparency ignores its argument, so
  // get_plot_transparency answers false unless both are overridden.
  virtual bool is_preplot_pass() const { return false; }                       // 21
  virtual bool can_alpha_blend() const { return false; }                       // 22
  virtual void truetype_text_info() {}                                         // 23
  virtual void set_true_bounds() {}                                            // 24
  virtual void set_current_viewport_bounds() {}                                // 25
  virtual bool get_tessellate_text_to_triangles() const { return false; }      // 26
  virtual void set_plot_transparency(bool) {}                                  // 27
  virtual bool get_plot_transparency() const { return false; }                 // 28
};
