#pragma once
// One database per test on either back end, and a way to write a test once
// for both: VLM_BOTH_BACKENDS(Suite, Name) defines DbSuite.Name (SQLite) and
// PgSuite.Name (PostgreSQL, skipped without a server). The fixture itself is
// the shared one of testsupport/.
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
