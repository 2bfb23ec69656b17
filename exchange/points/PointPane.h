#pragma once
#include "common/PrecisionRounding.h"
#include "exchange/points/PointLines.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Dataset;
class TDM1;

// The import pane of the point-file window and its options, without the
// window: the pane's lines, the tool bar's fields and the radio groups of
// the "Установки" menu. One object lives as long as the window, so the
// pane and the options keep their state between showings.
class PointPane {
public:
    // "Сохранение в список координат".
    enum class SaveOrder {
        AfterLast,    // N7 "после последей записи"
        AfterCurrent, // N13 "после текущей координаты"
        Between,      // N14 "между координатами"
    };
    // "Коментарии при считывании из списка координат".
    enum class Comment {
        PointName, // N37 "наименование точки"
        Distance,  // N17 "вычисленные расстояния"
        Number,    // N18 "номер точки"
        Neighbour, // N19 "ФИО смежника"
    };
    // "Смещение координат".
    enum class Offset {
        NegativeOnly, // N21 "только отрицательные"
        Given,        // N22 "по заданным X и Y"
    };
    // "Импорт из Инвент-Град".
    enum class InventLand {
        Plan, // N34
        Agro, // N35
    };

    // The pane, one line per entry, no line break kept.
    PointLines Lines;
    // "Смещение" X and Y, the selection text and the start line.
    QString Edit1 = QStringLiteral("1000000");
    QString Edit2 = QStringLiteral("1000000");
    QString Edit3 = QStringLiteral("0");
    QString Edit4;
    SaveOrder Order = SaveOrder::AfterLast;
    Comment Comments = Comment::PointName;
    Offset Offsets = Offset::NegativeOnly;
    InventLand Lands = InventLand::Plan;
    bool N50 = false; // "Конвертировать текст Dos в Windows формат"

    // The pane as one text (lines joined by "\n"), and set from a text with
    // CR LF, LF or CR breaks.
    QString Text() const;
    void SetText(const QString& text);
    static QStringList SplitLines(const QString& text);

    // The fields read as integers; a text that is not one throws VlmError
    // naming the field. The start line may not be negative.
    int StartLine() const;
    int OffsetX() const;
    int OffsetY() const;
    // The window's offsets on a pair: under N21 a value below zero gains
    // 1000000, under N22 X gains Edit1 and Y gains Edit2.
    void ApplyOffsets(long double& x, long double& y) const;

    // A point as the "Координаты текущего ..." commands read it.
    struct SourcePoint {
        long double X = 0, Y = 0, Z = 0;
        QString Base;         // the base code text before trimming
        QStringList Segments; // OpisDel of the segment rows starting here
    };
    // Appends one point line per point, numbered from 1, the code text the
    // trimmed base text followed, when the point has two segment rows of
    // which the first is not blank, by the second's text after blanks up to
    // 11 characters (at most ten). The start line becomes 0.
    void AppendPoints(const QVector<SourcePoint>& points, const Precision::PrecisionSettings& precision);

    // Which point table the current-record readers take.
    enum class Source { Parcel, Plan, Agro, Restriction };
    // The points of the working module's current contour, plan contour,
    // soil group or restriction, with their code texts by the comment option.
    QVector<SourcePoint> PointsOf(TDM1& dm1, Source source) const;

    // N11: by the code's letter; N10: by the point's name; N31: reversed.
    // The selections keep lines from the start line on and set it to 0.
    void SelectByLetter();
    void SelectByName();
    void Reverse();

private:
    int integerField(const QString& text, const QString& label) const;
};
