#include "shell/ShellLinks.h"

#include <QHash>
#include <array>

namespace {
struct Links {
    QHash<QString, RecordLink*> datasets;
    std::array<ShellLinks::WindowFactory, size_t(RegisterWindowKind::Count)> factories;
    std::function<QAction*(const QString&)> items;
    std::function<void()> parcelMoved;
    ShellLinks::Services services;
};

Links& links() {
    static Links l;
    return l;
}
} // namespace

namespace ShellLinks {
void SetDataset(const QString& name, RecordLink* link) {
    if (link)
        links().datasets.insert(name, link);
    else
        links().datasets.remove(name);
}

RecordLink* Dataset(const QString& name) {
    return links().datasets.value(name, nullptr);
}

void SetWindowFactory(RegisterWindowKind kind, WindowFactory factory) {
    links().factories[size_t(kind)] = std::move(factory);
}

WindowFactory GetWindowFactory(RegisterWindowKind kind) {
    return links().factories[size_t(kind)];
}

void SetMainFrameItems(std::function<QAction*(const QString&)> lookup) {
    links().items = std::move(lookup);
}

QAction* MainFrameItem(const QString& name) {
    return links().items ? links().items(name) : nullptr;
}

void SetParcelMovedListener(std::function<void()> listener) {
    links().parcelMoved = std::move(listener);
}

void ParcelMoved() {
    if (links().parcelMoved)
        links().parcelMoved();
}

Services& services() {
    return links().services;
}

void Reset() {
    links() = Links();
}
} // namespace ShellLinks
