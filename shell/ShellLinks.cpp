/*
 * Holds the connections between the main frame and later modules in one shared Links object.
 * Modules fill its slots through the setters, and the frame reads them at the moment of use, so
 * the order of connecting is free. An unset dataset, window factory or item reads as null, and an
 * unset parcel listener is skipped.
 */
#include "shell/ShellLinks.h"

#include <QHash>
#include <array>

namespace {
struct Links {
    QHash<QString, RecordLink*> datasets;
    // Indexed by RegisterWindowKind, so the names must keep the enum's order: Order is 1 and takes
    // the second entry.
    std::array<LaterLink<QWidget*()>, size_t(RegisterWindowKind::Count)> factories = {
        LaterLink<QWidget*()>("Main window"),       LaterLink<QWidget*()>("Order window"),
        LaterLink<QWidget*()>("Certificat window"), LaterLink<QWidget*()>("Building window"),
        LaterLink<QWidget*()>("TechDoc window"),    LaterLink<QWidget*()>("Gosakt window"),
        LaterLink<QWidget*()>("Lease window"),      LaterLink<QWidget*()>("BookReg window"),
        LaterLink<QWidget*()>("RegCard window"),    LaterLink<QWidget*()>("Plotvue window"),
    };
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
    const LaterLink<QWidget*()>& link = links().factories[size_t(kind)];
    if (!link)
        return nullptr;
    // Captures the slot by reference, so a factory set later is the one that runs.
    return [&link] { return link(); };
}

const LaterLinkBase& WindowLink(RegisterWindowKind kind) {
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
    // Assigns in place, so references from services() and WindowLink() stay valid but see
    // unconnected links.
    links() = Links();
}
} // namespace ShellLinks
