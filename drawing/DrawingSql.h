#pragma once
#include "geometry/GeometryDbSql.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"

// Statements of the drawing model on the register's tables: names in {},
// values bound. Kept alive until the reader goes, so that a statement run in
// a transaction outlives it.
using DrawingSql = SqlStatements;
