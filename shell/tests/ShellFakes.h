#pragma once
// Stand-ins for the data modules' datasets and the register windows, which
// the main frame reaches only through its links.
#include "shell/ShellLinks.h"

#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

class FakeDataset : public RecordLink {
public:
    explicit FakeDataset(QVector<QVariantMap> rows = {}) : rows(std::move(rows)) {}
    bool open = true;
    QVector<QVariantMap> rows;
    int current = 0;
    int locates = 0;
    QString sql;

    bool IsOpen() const override { return open; }
    bool IsEmpty() const override { return !open || rows.isEmpty(); }
    QVariant FieldValue(const QString& field) const override {
        return IsEmpty() ? QVariant() : rows[current].value(field);
    }
    bool Locate(const QString& field, const QVariant& value) override {
        ++locates;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].value(field).toString().compare(value.toString(), Qt::CaseInsensitive) == 0) {
                current = i;
                return true;
            }
        return false;
    }
    QString SqlText() const override { return sql; }
};

// Registers datasets by name for the scope of a test.
class DatasetScope {
public:
    ~DatasetScope() {
        for (const QString& n : m_names)
            ShellLinks::SetDataset(n, nullptr);
    }
    FakeDataset& add(const QString& name, QVector<QVariantMap> rows = {}) {
        m_sets.emplace_back(std::make_unique<FakeDataset>(std::move(rows)));
        ShellLinks::SetDataset(name, m_sets.back().get());
        m_names << name;
        return *m_sets.back();
    }

private:
    std::vector<std::unique_ptr<FakeDataset>> m_sets;
    QStringList m_names;
};

class FakeRegister : public QWidget, public ParcelRegisterLink {
public:
    QStringList clicked;
    int usersHeight = 140;
    int rightWidth = 512;
    QString editSql;
    void ClickWindowItem(const QString& itemName) override { clicked << itemName; }
    int PanelUsersHeight() const override { return usersHeight; }
    int PanelRightWidth() const override { return rightWidth; }
    QString EditSQLText() const override { return editSql; }
};

class FakeBuilding : public QWidget, public BuildingWindowLink {
public:
    int usersHeight = 150;
    QString editSql;
    int PanelUsersHeight() const override { return usersHeight; }
    QString EditSQLText() const override { return editSql; }
};

// Window factories for every kind; forgets them at the end of the test.
class WindowFactories {
public:
    WindowFactories() {
        for (int k = 0; k < int(RegisterWindowKind::Count); ++k) {
            const auto kind = RegisterWindowKind(k);
            ShellLinks::SetWindowFactory(kind, [this, kind]() -> QWidget* {
                QWidget* w = nullptr;
                if (kind == RegisterWindowKind::Main)
                    w = main = new FakeRegister;
                else if (kind == RegisterWindowKind::Building)
                    w = building = new FakeBuilding;
                else
                    w = new QWidget;
                w->setObjectName(QStringLiteral("kind%1").arg(int(kind)));
                created << kind;
                return w;
            });
        }
    }
    ~WindowFactories() {
        for (int k = 0; k < int(RegisterWindowKind::Count); ++k)
            ShellLinks::SetWindowFactory(RegisterWindowKind(k), nullptr);
    }
    FakeRegister* main = nullptr;
    FakeBuilding* building = nullptr;
    QVector<RegisterWindowKind> created;
};
