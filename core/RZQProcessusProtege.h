// ProtegerProcessus: what each program does first, on its main thread, so
// that its secrets stay in its own memory.
//
// - The process refuses to be read or traced by other processes of its user,
//   as ssh-agent and gpg-agent do (PR_SET_DUMPABLE 0): its /proc/PID/mem,
//   environ and maps become root's alone, and only root's debugger (or gcore)
//   attaches. A crash then writes a core only where the system asks for
//   root-owned cores of such processes (fs.suid_dumpable = 2, as
//   systemd-coredump sets it); the secret regions and the threads' stacks are
//   excluded from it as from any dump. Not in the sanitizer builds, whose
//   LeakSanitizer stops the threads through ptrace from another process.
// - The main thread's stack is excluded from core dumps: the command line's
//   runs encode on it. It is not locked: a locked stack that grows is charged
//   against RLIMIT_MEMLOCK and would fault once the limit is reached.
#pragma once

namespace rzq {

void ProtegerProcessus();

// The process refuses other processes of its user (PR_GET_DUMPABLE is 0).
bool ProcessusProtege();

}  // namespace rzq
