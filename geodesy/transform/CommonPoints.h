#pragma once
#include "geodesy/transform/CalcTransform.h"

#include <QString>
#include <QVector>

// The common points of the key fit, kept between runs in the local SQLite
// file "Transform.sqlite" of the program folder, table Transform: Active,
// Name (20), X1, Y1, Z1, X2, Y2, Z2; made when missing.
class CommonPointStore {
public:
    // Opens (and when missing makes) the file in folder; throws VlmError
    // naming the file when it cannot.
    explicit CommonPointStore(const QString& folder);
    ~CommonPointStore();
    CommonPointStore(const CommonPointStore&) = delete;
    CommonPointStore& operator=(const CommonPointStore&) = delete;

    static QString FileIn(const QString& folder);
    // Whether the file was there before.
    bool Existed() const { return m_existed; }

    // In the order they were added.
    QVector<CalcTransform::CommonPoint> Rows() const;
    // The new row's key.
    qint64 Append(const CalcTransform::CommonPoint& p);
    void Update(const CalcTransform::CommonPoint& p);
    void Remove(qint64 id);
    void Clear();
    // Every row with its two systems exchanged, in one transaction.
    void SwapSystems();

private:
    QString m_connection;
    bool m_existed = false;
};
