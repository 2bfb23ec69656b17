#include "platform/dialogs/ShownError.h"

#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"

namespace {
// The connection whose loss the user has been told of.
QString g_toldLost;
} // namespace

namespace ShownError {

QString text(const QString& error) {
    const DbConnection* main = DbConnection::main();
    const bool mainLost = main && connectionLost(*main);
    if (!mainLost && !ConnectionLost::Tells(error))
        return error;
    const QString connection = main ? main->connectionName() : QString();
    const bool told = mainLost && g_toldLost == connection;
    if (mainLost)
        g_toldLost = connection;
    // An operation's own account of the loss says what it kept: it stays.
    if (error != ConnectionLost::Text() && error != ConnectionLost::ShortText() &&
        ConnectionLost::Tells(error))
        return error.contains(ConnectionLost::Advice())
                   ? error
                   : error + QLatin1Char('\n') + ConnectionLost::Advice();
    return told ? ConnectionLost::ShortText() : ConnectionLost::Text();
}

} // namespace ShownError
