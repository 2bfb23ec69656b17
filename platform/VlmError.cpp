/*
 * Keeps the message as QString beside the converted copy in what().
 */
#include "platform/VlmError.h"

VlmError::VlmError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
