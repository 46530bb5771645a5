// ProtegerProcessus: what each program does first, on its main thread, so
// that its secrets stay in its own memory.
//
// - The process refuses to be read or traced by other processes of its user,
//   as ssh-agent and gpg-agent do (PR_SET_DUMPABLE 0): its /proc/PID/mem,
//   environ and maps become root's alone, and only root's debugger (or gcore)
//   attaches. A crash then writes no core at all, whatever fs.suid_dumpable
//   says (that setting is for set-user-ID programs): the kernel dumps no
//   process that is not dumpable. Not in the sanitizer builds, whose
//   LeakSanitizer stops the threads through ptrace from another process, nor
//   in a developer's build with RZQ_DEVELOPER_CORES, where a crash leaves a
//   core; the secret regions and the threads' stacks are excluded from any
//   dump.
// - The main thread's stack is excluded from core dumps: the command line's
//   runs encode on it. It is not locked: a locked stack that grows is charged
//   against RLIMIT_MEMLOCK and would fault once the limit is reached.
#pragma once

namespace rzq {

void ProtegerProcessus();

// The process refuses other processes of its user (PR_GET_DUMPABLE is 0).
bool ProcessusProtege();

}  // namespace rzq
