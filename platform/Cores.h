#ifndef PLATFORM_CORES_H
#define PLATFORM_CORES_H

// The processors the program may run on, for sizing its worker threads: a program pinned to a
// few cores (taskset, a job object, a container's CPU set) should start no more threads than
// those cores, however many the machine has. And keeping a thread on one of them, for a few
// threads that share them out.

#include <memory>

namespace platform {

// The number of processors the calling process may be scheduled on now: the processors of its
// affinity mask (sched_getaffinity on Linux, GetProcessAffinityMask on Windows), or the machine's
// count where the system does not tell. Always at least 1. On Linux the mask is the calling
// thread's: a thread kept on one processor (ProcessorPin) counts 1.
unsigned UsableCores();

// Keeps the calling thread on one of the processors it may use while this object lives: the one
// at index (from 0, in the system's order of them). For threads that share out the processors of
// a process confined to as many as they are: left to itself, the system's scheduler at times puts
// two of them on one processor, where they take turns while another processor stands idle.
// Nothing changes when index is beyond those processors or the system refuses (pinned() is then
// false). Must end on the thread that made it, which then runs where it could before. Never
// throws.
class ProcessorPin {
 public:
  explicit ProcessorPin(unsigned index);
  ~ProcessorPin();
  ProcessorPin(const ProcessorPin&) = delete;
  ProcessorPin& operator=(const ProcessorPin&) = delete;

  // Whether the thread is kept on the processor.
  bool pinned() const { return before_ != nullptr; }

 private:
  struct Before;                    // the processors the thread could run on before
  std::unique_ptr<Before> before_;  // none when nothing changed
};

}  // namespace platform

#endif  // PLATFORM_CORES_H
