// The host's plotter output: where a device sends the bytes of a job. The stand-in keeps
// what was written in memory (for tests) and writes it to the file the host chose; the host
// asks error() afterwards whether all of it reached the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "heidi/ht_types.h"

class HT_Plotter_Definition;

class HT_Plotter_IO : public HT_Counted {
 public:
  explicit HT_Plotter_IO(HT_Smart_Pointer<HT_Error_Handler> handler);
  ~HT_Plotter_IO() override;

  virtual void configure(const HT_Plotter_Definition* definition);
  virtual void begin_document(const HT_Document_Info& info);
  virtual bool open_output();
  // Answers the number of bytes written; less than count when the output came up short.
  virtual int write(const void* bytes, int count);
  // Flushes, syncs (a regular file) and closes the file; a failure is kept for error().
  virtual void close_output();

  // The system's error (errno) of the first write, flush, sync or close of the file that
  // failed; 0 when none did.
  int error() const { return m_error; }
  // The system's error (errno) of an open_output that could not open the file; 0 when none.
  int open_error() const { return m_open_error; }

  // What the stand-in saw, for tests.
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  long total_written() const { return m_total; }
  int write_calls() const { return m_write_calls; }
  int open_calls() const { return m_open_calls; }
  int close_calls() const { return m_close_calls; }
  bool is_open() const { return m_open; }
  const HT_Plotter_Definition* configured_definition() const { return m_definition; }
  const std::wstring& document_name() const { return m_document_name; }

 private:
  // Keeps errno as the error of the file unless an earlier failure is kept already.
  void note_error();

  HT_Smart_Pointer<HT_Error_Handler> m_handler;
  const HT_Plotter_Definition* m_definition = nullptr;
  std::wstring m_document_name;
  std::string m_file_path;
  int m_file_fd = -1;
  bool m_in_place = false;
  std::FILE* m_file = nullptr;
  int m_error = 0;
  int m_open_error = 0;
  bool m_keep = true;
  long m_short_at = -1;
  bool m_open_fails = false;
  bool m_open = false;
  std::vector<uint8_t> m_bytes;
  long m_total = 0;
  int m_write_calls = 0, m_open_calls = 0, m_close_calls = 0;
};

// The host's job monitor, which a device asks whether the user cancelled the job (request 0)
// and tells that an output write failed (request 2).
class HT_Job_Monitor {
 public:
  enum Request { kCancelled = 0, kWriteFailed = 2 };
  virtual ~HT_Job_Monitor() = default;
  virtual int job_status(int request) = 0;
};
