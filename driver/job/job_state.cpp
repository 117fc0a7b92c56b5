// The job state the device holds, and what the device asks of the job: whether the user
// cancelled it, and the job monitor told of a failed write.
#include "driver/job/job_state.h"

#include "driver/device/raster_driver.h"

void orlw::JobStateDelete::operator()(JobState* job) const noexcept { delete job; }

orlw::JobState& RASTER_Driver::job() {
  return const_cast<orlw::JobState&>(static_cast<const RASTER_Driver*>(this)->job());
}

const orlw::JobState& RASTER_Driver::job() const {
  if (!m_job) {
    m_job.reset(new orlw::JobState());
    m_job_monitor = &m_job->monitor;
  }
  return *m_job;
}

int RASTER_Driver::is_cancelled() { return job().cancelled() ? 1 : 0; }

int RASTER_Driver::write_output(const void* bytes, int count) {
  if (m_picture.m_write_failed) return 0;
  if (m_plotter_io && m_plotter_io->write(bytes, count) == count) return 0;
  if (job().monitor) job().monitor->job_status(HT_Job_Monitor::kWriteFailed);
  m_picture.m_write_failed = true;
  return 1;
}
