#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Paradox fixture folders for the tests, written by the pxlib fixture tool
// from JSON descriptions (see testsupport/pxtool/PxFixtureTool.cpp); the same
// tool reads a table back as the reference reader.
namespace ParadoxFixture {
// Writes the tables of a description into the folder; fails the test (and
// returns false) when the tool refuses it.
bool WriteJson(const QByteArray& description, const QString& folder);
// Runs a python3 script with its arguments; its standard output is the
// description.
bool WriteScript(const QString& script, const QStringList& args, const QString& folder);
// The script's description itself.
QByteArray ScriptOutput(const QString& script, const QStringList& args);
// pxlib's reading of a table: {"codepage", "fields": [{name, type, len}],
// "rows": [[...]]}; memo and BLOB values read "<blob>".
QJsonObject ReferenceRead(const QString& table);
} // namespace ParadoxFixture
