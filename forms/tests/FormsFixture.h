#pragma once
// A small table for the kit's tests, and a card and a list over a dataset.
#include "forms/FormProtocol.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/TestDb.h"

// Item: five rows, ID_Item 1..5 with Code "5".."1" and Name "Назва 1"..
inline void itemTable(TestDb& t) {
    t.exec("CREATE TABLE Item (ID_Item " + t.d().columnType(SqlType::Int, 0) + " PRIMARY KEY, Code " +
           t.d().columnType(SqlType::VarChar, 10) + ", Name " + t.d().columnType(SqlType::VarChar, 40) + ")");
    for (int i = 1; i <= 5; ++i)
        t.exec("INSERT INTO Item (ID_Item, Code, Name) VALUES (?, ?, ?)",
               {i, QString::number(6 - i), QStringLiteral("Назва %1").arg(i)});
}

class ItemCard : public Forms::CardProtocol {
public:
    explicit ItemCard(Dataset& ds) : m_ds(ds) {}
    Dataset* dataset() const override { return &m_ds; }

private:
    Dataset& m_ds;
};

class ItemList : public Forms::ListProtocol {
public:
    explicit ItemList(Dataset* ds = nullptr) : m_ds(ds) {}
    Dataset* dataset() const override { return m_ds; }

private:
    Dataset* m_ds;
};
