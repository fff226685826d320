#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>

// Counts and sizes in messages, as the user's locale writes them.
namespace hexlines {

// "812,345"
QString countText(std::size_t count);
// "52.8 MB" (decimal units, as file managers show sizes)
QString sizeText(std::size_t bytes);
// The bytes `text` takes in UTF-8, counted without making them: the size
// of a text there was no memory to take.
std::size_t utf8Size(QStringView text);

}  // namespace hexlines
