// Shoeboxes: where the host keeps what a plot needs besides the configuration. The host
// shoebox carries the job monitor (not owned; copies share it) and the plot file name.
#pragma once

#include <memory>
#include <string>

#include "heidi/ht_object.h"

class HT_Job_Monitor;

class HT_Host_Shoebox : public HT_Object {
 public:
  virtual void set_path(const wchar_t* path) { m_path = path ? path : L""; }  // 9
  virtual const wchar_t* get_path() const { return m_path.c_str(); }
  virtual HT_Job_Monitor* get_job_monitor() const { return m_job_monitor; }
  // The file the user asked to plot to, or null when the plot goes to the device.
  virtual const wchar_t* get_plot_file_name() const { return m_has_plot_file ? m_plot_file.c_str() : nullptr; }
  virtual HT_Host_Shoebox* clone() const { return new HT_Host_Shoebox(*this); }

  // Set by the host before it plots.
  void set_job_monitor(HT_Job_Monitor* monitor) { m_job_monitor = monitor; }
  void set_plot_file_name(const wchar_t* name) {
    m_has_plot_file = name != nullptr;
    m_plot_file = name ? name : L"";
  }

 private:
  std::wstring m_path;
  HT_Job_Monitor* m_job_monitor = nullptr;
  bool m_has_plot_file = false;
  std::wstring m_plot_file;
};

class HT_Shoebox : public HT_Object {
 public:
  HT_Shoebox() = default;
  // Keeps a copy of the application's shoebox (null clears it).
  virtual void set_application_shoebox(const HT_Host_Shoebox* shoebox);  // 4
  virtual HT_Host_Shoebox* get_application_shoebox() const { return m_application.get(); }
  virtual HT_Shoebox* clone() const;

 private:
  std::unique_ptr<HT_Host_Shoebox> m_application;
};
