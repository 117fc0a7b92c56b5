// The host's error handler: a counted object that collects the reports handed to it.
#pragma once

#include <string>
#include <vector>

#include "heidi/ht_object.h"

class HT_Error_Handler : public HT_Counted {
 public:
  struct Report {
    int severity;
    std::wstring text;
  };
  virtual void report(int severity, const wchar_t* text) { m_reports.push_back({severity, text ? text : L""}); }
  const std::vector<Report>& reports() const { return m_reports; }

 private:
  std::vector<Report> m_reports;
};
