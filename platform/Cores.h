#ifndef PLATFORM_CORES_H
#define PLATFORM_CORES_H

// The processors the program may run on, for sizing its worker threads: a program pinned to a
// few cores (taskset, a job object, a container's CPU set) should start no more threads than
// those cores, however many the machine has.

namespace platform {

// The number of processors the calling process may be scheduled on now: the processors of its
// affinity mask (sched_getaffinity on Linux, GetProcessAffinityMask on Windows), or the machine's
// count where the system does not tell. Always at least 1.
unsigned UsableCores();

}  // namespace platform

#endif  // PLATFORM_CORES_H
