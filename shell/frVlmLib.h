#pragma once
#include "platform/report/ReportFunctionLibrary.h"

// The program's own report functions, group "VLM функции": dates and
// amounts in Ukrainian words, lenient number parsing and the data modules'
// datasets by name. A function's number is its place in the list:
// 0 DATEWRITE, 1 SUMWRITE, 2 LOCATEDATA, 3 TXTTOINT, 4 TXTTOFLOAT,
// 5 FILTERDATA, 6 QUERYSQL, 7 RECORDCOUNT, 8 DATANEXT, 9 DATAPRIOR,
// 10 DATAEOF, 11 DATABOF, 12 SIDELENGTH (the boundary side starting at a
// vertex, ReportDatasets::SideLengthByName). The main frame registers it at
// its creation.
class TfrVlmLib : public ReportFunctionLibrary {
public:
    TfrVlmLib();
    // Arguments arrive evaluated; missing ones are null.
    QVariant evaluateFunction(int number, const QVariantList& args) override;
};
