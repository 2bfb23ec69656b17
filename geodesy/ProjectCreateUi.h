#pragma once
#include <QString>

#include <optional>

// A new geodetic project for a traverse drawn elsewhere: a project row with
// HV false appended to the projects and the card shown with the hint; the
// stored project's key when the card answers "Ok", nothing otherwise.
namespace ProjectCreate {
std::optional<int> Run(const QString& hint);
} // namespace ProjectCreate
