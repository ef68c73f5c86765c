// Whether the last read of a MySQL connection on this thread ended because the server sent
// nothing within the connection's read time-out, or a write because the server took nothing of
// it for as long. The client library reports such a read as a lost connection (2013) like any
// other, and such a write as a failed write; the error lines tell them apart through this.
#pragma once

#include <mysql.h>

#include <string>

namespace tw {

// The client library's wait for a connection's socket (MARIADB_OPT_IO_WAIT): a poll that notes
// on the calling thread when a read or a write waited its whole time-out (`timeout` in
// milliseconds, -1 for none). Above 0 ready, 0 timed out (errno ETIMEDOUT, the reason the
// library gives for the failed write), below 0 failed.
int WaitForConnectionSocket(my_socket socket, my_bool isRead, int timeout);

// Forgets an earlier time-out of this thread (a new connection starts).
void ForgetReadSilence();

// The seconds a read or write of this thread waited on the server before it gave up; 0 when
// none did.
unsigned ReadSilenceSeconds();

// The sentence that says so, for an error line; empty when no wait of this thread timed out.
std::wstring ReadSilenceText();

}  // namespace tw
