/*
 * Gives report templates functions for words, lenient numbers and datasets addressed by name. The
 * constructor registers the names, their help texts and one report dataset. evaluateFunction gets
 * a function's number, converts the arguments with ReportValue and hands the work to VlmFunctions
 * or ReportDatasets. The numbers in its switch follow the order of the names, so the two must
 * change together.
 */
#include "shell/frVlmLib.h"

#include "common/VlmFunctionsText.h"
#include "common/VlmFunctionsWords.h"
#include "platform/report/ReportDatasetSource.h"
#include "platform/report/ReportExpression.h"
#include "shell/ReportDatasets.h"

namespace {
const QString kGroup = QStringLiteral("VLM функции");
} // namespace

TfrVlmLib::TfrVlmLib() {
    // The position is the number: DATANEXT, ninth in the list, is 8. A new name belongs at the
    // end, with a new case; one put in the middle would shift the later names onto the wrong
    // cases.
    for (const char* name :
         {"DATEWRITE", "SUMWRITE", "LOCATEDATA", "TXTTOINT", "TXTTOFLOAT", "FILTERDATA", "QUERYSQL",
          "RECORDCOUNT", "DATANEXT", "DATAPRIOR", "DATAEOF", "DATABOF", "SIDELENGTH"})
        addFunction(QString::fromLatin1(name));
    // Help is tied to a function by name, so the order here is free: SUMWRITE stands first
    // although its number is 1.
    const struct {
        const char* name;
        const char* help;
    } help[] = {
        {"SUMWRITE",
         "SUMWRITE(<Число>,<Вариант>)/Возвращает сумму прописью (Вариант определяет отображение копеек: "
         "false -нет, true -да)"},
        {"DATEWRITE", "DATEWRITE(<Дата>)/Возвращает дату прописью"},
        {"LOCATEDATA", "LOCATEDATA(<База данных>,<Поле>,<Строка>)/Выполняет поиск строки в базе данных"},
        {"TXTTOINT", "TXTTOINT(<Строка>)/Преобразует текст в целое число"},
        {"TXTTOFLOAT",
         "TXTTOFLOAT(<Строка>,<Число>)/Преобразует текст в число с плавающей запятой (<Число> - число по "
         "умолчанию)"},
        {"FILTERDATA",
         "FILTERDATA(<База данных>,<Строка>)/Фильтр базы данных (<Строка> без значения отменяет фильтр)"},
        {"QUERYSQL",
         "QUERYSQL(<Строка>)/Выполнение SQL запроса для рабочих баз данных (объект DataModule1.QuerySQL)"},
        {"RECORDCOUNT", "RECORDCOUNT(<База данных>)/Возвращает количество записей в базе данных"},
        {"DATANEXT", "DATANEXT(<База данных>)/Перемещение на следующую запись"},
        {"DATAPRIOR", "DATAPRIOR(<База данных>)/Перемещение на предшествующую запись"},
        {"DATAEOF", "DATAEOF(<База данных>)/Признак перехода за последнюю запись"},
        {"DATABOF", "DATABOF(<База данных>)/Признак перехода за первую запись"},
        {"SIDELENGTH", "SIDELENGTH(<База данных>)/Возвращает длину стороны контура от текущей точки до "
                       "следующей (у последней "
                       "точки - замыкающей стороны)"},
    };
    for (const auto& h : help)
        addFunctionDescription(QString::fromLatin1(h.name), kGroup, QString::fromUtf8(h.help));
    // Templates print what QUERYSQL read through this report dataset.
    ReportDatasetSource::addReportDataset(QStringLiteral("dm1.frQuerySQL"), QStringLiteral("dm1.QuerySQL"));
}

QVariant TfrVlmLib::evaluateFunction(int number, const QVariantList& args) {
    // value() yields an invalid QVariant past the end of the list, so a call with too few
    // arguments does not index out of range.
    const QVariant p1 = args.value(0), p2 = args.value(1), p3 = args.value(2);
    const auto text = [](const QVariant& v) { return ReportValue::toText(v); };
    // Also the answer for a number that has no case below.
    QVariant result = qlonglong(0);
    switch (number) {
    case 0:
        // A blank text is the empty date, as a null value is.
        result = text(p1).trimmed().isEmpty()
                     ? QString()
                     : VlmFunctions::DateToUkrWords(ReportValue::toDateTime(p1).date());
        break;
    case 1:
        // The order is turned round: a template passes the number first and the kopeck flag
        // second, while the helper takes the flag first.
        result = VlmFunctions::AmountInWords(ReportValue::toBool(p2), ReportValue::toNumber(p1));
        break;
    case 2:
        result = ReportDatasets::LocateInDatasetByName(text(p1), text(p2), p3);
        break;
    case 3:
        result = qlonglong(VlmFunctions::StrToIntLenient(text(p1)));
        break;
    case 4:
        // The template's second argument is the default given to the lenient parser.
        result = double(VlmFunctions::StrToFloatLenient(text(p1), ReportValue::toNumber(p2)));
        break;
    case 5:
        result = ReportDatasets::FilterDatasetByName(text(p1), text(p2));
        break;
    case 6:
        result = ReportDatasets::RunReportQuery(text(p1));
        break;
    case 7:
        result = qlonglong(ReportDatasets::RecordCountByName(text(p1)));
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        // Four functions share one call: 8 to 11 become the move codes 1 to 4, so DATANEXT sends 1
        // and DATABOF sends 4.
        result = ReportDatasets::MoveDatasetByName(text(p1), number - 7);
        break;
    case 12:
        // A vertex that starts no side (a ring's closing vertex) prints
        // nothing: a 0 there would read as a side to the next ring.
        result = ReportDatasets::SideLengthByName(text(p1));
        // Null is turned into an empty text, which keeps it apart from a real length of 0.
        if (result.isNull())
            result = QString();
        break;
    default:
        break;
    }
    return result;
}
