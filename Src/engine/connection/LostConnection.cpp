/*
 * Tells from an error number, whether the client library's or the server's, if the connection it
 * came on is gone.
 */
#include "engine/connection/LostConnection.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace tw {

bool IsLostConnection(unsigned number) {
    switch (number) {
        // The first three are the client library's own errors; the last two come from the server.
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        case ER_CONNECTION_KILLED:
        case ER_SERVER_SHUTDOWN:
            return true;
        // Any other number counts as a live connection.
        default:
            return false;
    }
}

}  // namespace tw
