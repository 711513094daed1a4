#pragma once

#include <QAbstractItemModel>
#include <QStringList>

namespace shelltest {

// One role of every row of a list model, as text ("true" and "false" for flags).
inline QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, 0), role).toString();
    return values;
}

} // namespace shelltest
