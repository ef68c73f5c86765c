// Whether the last read of a MySQL connection on this thread ended because the server sent
// nothing within the connection's read time-out. The client library reports such a read as a
// lost connection (2013) like any other; the error lines tell the two apart through this.
#pragma once

#include <mysql.h>

#include <string>

namespace tw {

// The client library's wait for a connection's socket (MARIADB_OPT_IO_WAIT): a poll that notes
// on the calling thread when a read waited its whole time-out (`timeout` in milliseconds, -1
// for none). Above 0 ready, 0 timed out, below 0 failed.
int WaitForConnectionSocket(my_socket socket, my_bool isRead, int timeout);

// Forgets an earlier time-out of this thread (a new connection starts).
void ForgetReadSilence();

// The seconds a read of this thread waited in silence before it gave up; 0 when none did.
unsigned ReadSilenceSeconds();

// The sentence that says so, for an error line; empty when no read of this thread timed out.
std::wstring ReadSilenceText();

}  // namespace tw
