#pragma once
// What a registrar would not sign in a printed document's text (as PdfText
// reads it): a label left without its value ("№ від", "площею кв.м",
// "fx = ,", "Камеральна обробка: ."), a blank before a closing bracket or a
// comma, a number past its precision ("39,9999999994179"), an area printed
// without its decimals ("Площа: 5600 кв.м"), an expression the engine could
// not fill. Each fault as its rule and the text around it; none for a
// clean text.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

QStringList printedFaults(const QString& text);
// Success when printedFaults finds nothing; else the faults, one a line.
::testing::AssertionResult PrintsClean(const QString& text);

// The number printed right before the unit, as text ("0,53" in "0,53 га"),
// for every place the text names an area with that unit after one of the
// words "площа", "площею" or "Площа"; in the order printed.
QStringList printedAreas(const QString& text, const QString& unit);
