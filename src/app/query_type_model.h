#pragma once
#include <QAbstractItemModel>
#include <QBrush>

#include <array>
#include <cstdint>
#include <vector>

namespace vexor {
struct RecordType;
}

namespace vexor::app {

// The query type picker over the table of record types: three group rows ("Common", "Other",
// "Newer"), each holding its types in the table's picker order. Two columns: the mnemonic with
// the type's check box, and the description. A type row carries its code in CodeRole.
class CQueryTypeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int CodeRole = Qt::UserRole;
    static constexpr int kGroupCount = 3;

    explicit CQueryTypeModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The colour of the group captions (the view's link colour).
    void SetGroupBrush(const QBrush& brush);

    // The type rows in list order, the group rows not counted.
    int TypeCount() const;
    QModelIndex TypeIndex(int row) const;
    // The row of a type code (column 0), or an invalid index.
    QModelIndex IndexOfCode(uint16_t code) const;
    // Ticks or unticks the row of a code; false when the picker has no such row.
    bool SetTicked(uint16_t code, bool ticked);
    void UncheckAll();
    // The codes of the ticked rows, in list order.
    std::vector<uint16_t> TickedCodes() const;

private:
    struct TypeRow {
        const RecordType* type;
        bool ticked;
    };
    // Null for a group row.
    const TypeRow* RowAt(const QModelIndex& index) const;
    TypeRow* RowAt(const QModelIndex& index);

    std::array<std::vector<TypeRow>, kGroupCount> groups_;
    QBrush groupBrush_;
};

}  // namespace vexor::app
