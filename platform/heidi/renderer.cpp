/*
 * Keeps the renderer's action records, and forwards each of a plotter device's whole-sequence
 * calls to its single step.
 */
#include "heidi/ht_renderer.h"

HT_Renderer_Data::HT_Renderer_Data() = default;
HT_Renderer_Data::~HT_Renderer_Data() = default;

void HT_Renderer_Data::set_action(int index, HT_Action_Function f) {
  if (index < 0 || index >= HT_ACTION_COUNT) return;
  HT_Action_Record& r = m_actions[index];
  // An index out of range is ignored; a null function only disables the record, keeping its other
  // fields.
  if (!f) {
    r.enabled = false;
    return;
  }
  r = HT_Action_Record{this, f, 0, true};
}

void HT_Renderer_Data::set_standard_actions(bool on) { m_standard_actions = on; }

int HT_Plotter_Device_Data::establish_all() { return establish_configuration(); }
void HT_Plotter_Device_Data::begin_picture_all(HT_Document_Info* info) { begin_picture(info); }
void HT_Plotter_Device_Data::end_picture_all() { end_picture(); }
void HT_Plotter_Device_Data::update_all(const HT_Int_Rectangle& area) { update(area); }
