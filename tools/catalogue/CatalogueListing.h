#pragma once

#include <QString>
#include <QTextStream>

// Prints a shipped catalogue as the program reads it: one line per category
// (its path) and per preset (path, index, name, description, container,
// candidate codecs with their pre-selected options, face ID). Returns false
// when the catalogue file holds no catalogue.
namespace CatalogueListing {

bool print(const QString& fcfgPath, const QString& resPath, QTextStream& out);

} // namespace CatalogueListing
