#pragma once
// A table over a plain data source that answers rows by column identifier (the device tables, the
// command and key editors): the table holds no rows of its own, so what a model class stores is
// what the table shows after its next reload. A column shows text, a check box, an image, or a
// pop-up whose value is the index of the title chosen among the row's choices.

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

namespace tp {

struct DataSourceColumn {
    enum class Kind { Text, Check, Image, PopUp };
    QString identifier;
    QString title;
    Kind kind = Kind::Text;
    bool editable = false;
    // A text column's guard on the length of what is typed; -1: none.
    int maximumLength = -1;
};

class DataSourceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The role under which a pop-up cell gives its choices, and a text cell its maximum length.
    static constexpr int ChoicesRole = Qt::UserRole + 1;
    static constexpr int MaximumLengthRole = Qt::UserRole + 2;

    struct Source {
        std::function<int()> numberOfRows;
        std::function<Value(const QString& column, int row)> objectValue;
        std::function<void(const Value& value, const QString& column, int row)> setObjectValue;
        // The titles of a pop-up cell; the value is an index among them.
        std::function<QStringList(const QString& column, int row)> choices;
        // The image of an image cell.
        std::function<QImage(const QString& column, int row)> image;
        // Rows drawn disabled, which cannot be selected; all rows are enabled without it.
        std::function<bool(int row)> rowEnabled;
    };

    DataSourceTableModel(std::vector<DataSourceColumn> columns, Source source, QObject* parent = nullptr);

    // The source changed: the table shows it again (rows added or removed reset the table).
    void reloadData();
    // An image shown in a column's header instead of its title.
    void setHeaderImage(const QString& identifier, const QImage& image);
    int columnOf(const QString& identifier) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool enabled(int row) const;

    std::vector<DataSourceColumn> columns;
    Source source;
    std::vector<QImage> headerImages;
    int shownRows = 0;
};

}  // namespace tp
