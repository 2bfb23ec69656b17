#pragma once
// A drawing document on a register (either back end) with the interaction
// and the calculation table's commands, a scripted one-line prompt and a
// hand-made model for the picks.
#include "drawing/DrawingInteraction.h"
#include "drawing/calc/CalcTableCommands.h"
#include "drawing/tests/DrawingFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QStringList>

#include <deque>
#include <utility>

struct CalcDb {
    std::unique_ptr<DrawDb> db;
    DrawDb& t;
    DrawingInteraction ui;
    CalcTableCommands calc;
    // Answers of the one-line prompt: (accepted, text); captions asked.
    std::deque<std::pair<bool, QString>> answers;
    QStringList asked;
    QStringList shownTexts; // what the prompt showed when asked

    explicit CalcDb(DbKind kind) : db(DrawDb::open(kind)), t(*db), ui(*t.doc), calc(*t.doc, ui) {
        t.doc->CanEditPoints = [] { return true; };
        t.doc->ViewScale = 100;
        t.doc->WmfWidth = t.doc->WmfHeight = 100000;
        t.host.VlmImageWidth = t.host.VlmImageHeight = 400;
        ui.Down = DrawingInteraction::TbEdit;
        calc.AskLine = [this](const QString& caption, QString& text) {
            asked << caption;
            shownTexts << text;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected prompt " << caption.toStdString();
                return false;
            }
            auto [ok, answer] = answers.front();
            answers.pop_front();
            if (ok)
                text = answer;
            return ok;
        };
    }
    DrawingDocument& doc() { return *t.doc; }
    QString& cell(int row, int col) { return t.host.StringGrid1[size_t(row)][size_t(col)]; }
    double num(int row, int col) { return CalcText::lenient(cell(row, col)); }

    // A model object of the calculation-table layer with the points
    // (northing, easting); its index.
    int object(const std::vector<std::pair<double, double>>& points) {
        VlmTypes::TArrPoly o;
        o.LayerKind = LayerCalcTable;
        o.ObjectKind = ObjectPolygon;
        for (const auto& [x, y] : points) {
            VlmTypes::TArrPoint p;
            p.X = x;
            p.Y = y;
            o.Points.append(p);
        }
        doc().Model.Items.append(o);
        return int(doc().Model.Items.size()) - 1;
    }
    static VlmTypes::TSelObjectItem hit(int object, int vertex, bool onVertex = true) {
        VlmTypes::TSelObjectItem h;
        h.ObjectIndex = object;
        h.VertexIndex = vertex;
        h.OnObject = h.OnVertex = onVertex;
        return h;
    }
    // A pick on vertex v of the object at its place.
    void pickVertex(int object, int vertex) {
        const VlmTypes::TArrPoint& p = doc().Model.Items[object].Points[vertex];
        calc.ConstructionPick(p.Y, p.X, hit(object, vertex));
    }
    // The last run of point rows (from row 2) as (X, Y); empty without one.
    std::vector<std::pair<double, double>> lastBlock() {
        int last = doc().LastCalcRow();
        if (last < 2)
            return {};
        int first = last;
        while (first > 2 && !cell(first - 1, 6).isEmpty())
            --first;
        return block(first);
    }
    // Whether a point row (from row 2) is filled.
    bool anyPointRow() { return doc().LastCalcRow() >= 2; }
    // The rows from `from` while column 6 is filled, as (X, Y).
    std::vector<std::pair<double, double>> block(int from) {
        std::vector<std::pair<double, double>> out;
        for (int r = from; !cell(r, 6).isEmpty(); ++r)
            out.emplace_back(num(r, 6), num(r, 7));
        return out;
    }
};

inline QString u8(const char* s) {
    return QString::fromUtf8(s);
}
