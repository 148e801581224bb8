#include "app/query_type_model.h"

#include <QFont>

#include <utility>

#include "wire/record_types.h"

namespace vexor::app {

namespace {

// A group row's index has no parent: its internal id is 0. A type row's internal id is its
// group's row plus one.
constexpr quintptr kGroupRowId = 0;

QString GroupCaption(int group) {
    static const char* const captions[CQueryTypeModel::kGroupCount] = {"Common", "Other", "Newer"};
    return QString::fromLatin1(captions[group]);
}

int GroupOf(PickerGroup group) {
    switch (group) {
        case PickerGroup::Common: return 0;
        case PickerGroup::Other: return 1;
        case PickerGroup::Newer: return 2;
        case PickerGroup::None: break;
    }
    return -1;
}

QString Text(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

}  // namespace

CQueryTypeModel::CQueryTypeModel(QObject* parent) : QAbstractItemModel(parent) {
    // The picker's order is the groups' order, and within each group the table's.
    for (const RecordType* type : PickerTypes()) {
        const int group = GroupOf(type->group);
        if (group >= 0) groups_[group].push_back({type, false});
    }
}

QModelIndex CQueryTypeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, kGroupRowId);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex CQueryTypeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRowId) return {};
    return createIndex(int(child.internalId() - 1), 0, kGroupRowId);
}

int CQueryTypeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return kGroupCount;
    // Only a group row's first column has children.
    if (parent.internalId() != kGroupRowId || parent.column() != 0) return 0;
    return int(groups_[parent.row()].size());
}

int CQueryTypeModel::columnCount(const QModelIndex&) const { return 2; }

const CQueryTypeModel::TypeRow* CQueryTypeModel::RowAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupRowId) return nullptr;
    return &groups_[index.internalId() - 1][index.row()];
}

CQueryTypeModel::TypeRow* CQueryTypeModel::RowAt(const QModelIndex& index) {
    return const_cast<TypeRow*>(std::as_const(*this).RowAt(index));
}

QVariant CQueryTypeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TypeRow* row = RowAt(index);
    if (row == nullptr) {
        if (index.column() != 0) return {};
        switch (role) {
            case Qt::DisplayRole:
                return GroupCaption(index.row());
            case Qt::FontRole: {
                // Bold over the view's own font.
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            case Qt::ForegroundRole:
                return groupBrush_.style() == Qt::NoBrush ? QVariant() : QVariant(groupBrush_);
            default:
                return {};
        }
    }
    if (index.column() == 0) {
        switch (role) {
            case Qt::DisplayRole:
                return Text(row->type->mnemonic);
            case Qt::CheckStateRole:
                return row->ticked ? Qt::Checked : Qt::Unchecked;
            case CodeRole:
                return uint(row->type->code);
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            return Text(row->type->description);
        case Qt::ToolTipRole:
            // The column is narrower than the longer descriptions, and the settings column keeps
            // its width.
            if (row->type->description.empty()) return {};
            return Text(row->type->description);
        default:
            return {};
    }
}

bool CQueryTypeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TypeRow* row = RowAt(index);
    if (row == nullptr || role != Qt::CheckStateRole || index.column() != 0) return false;
    const bool ticked = value.toInt() == Qt::Checked;
    if (row->ticked != ticked) {
        row->ticked = ticked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

Qt::ItemFlags CQueryTypeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // A group row is a caption: it takes neither the selection nor a tick.
    if (RowAt(index) == nullptr) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void CQueryTypeModel::SetGroupBrush(const QBrush& brush) {
    groupBrush_ = brush;
    emit dataChanged(index(0, 0), index(kGroupCount - 1, 0), {Qt::ForegroundRole});
}

int CQueryTypeModel::TypeCount() const {
    int count = 0;
    for (const auto& group : groups_) count += int(group.size());
    return count;
}

QModelIndex CQueryTypeModel::TypeIndex(int row) const {
    if (row < 0) return {};
    for (int g = 0; g < kGroupCount; ++g) {
        const int size = int(groups_[g].size());
        if (row < size) return createIndex(row, 0, quintptr(g) + 1);
        row -= size;
    }
    return {};
}

QModelIndex CQueryTypeModel::IndexOfCode(uint16_t code) const {
    for (int g = 0; g < kGroupCount; ++g)
        for (size_t r = 0; r < groups_[g].size(); ++r)
            if (groups_[g][r].type->code == code) return createIndex(int(r), 0, quintptr(g) + 1);
    return {};
}

bool CQueryTypeModel::SetTicked(uint16_t code, bool ticked) {
    const QModelIndex row = IndexOfCode(code);
    return row.isValid() && setData(row, ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void CQueryTypeModel::UncheckAll() {
    for (int g = 0; g < kGroupCount; ++g) {
        std::vector<TypeRow>& rows = groups_[g];
        if (rows.empty()) continue;
        for (TypeRow& row : rows) row.ticked = false;
        const QModelIndex group = index(g, 0);
        emit dataChanged(index(0, 0, group), index(int(rows.size()) - 1, 0, group), {Qt::CheckStateRole});
    }
}

std::vector<uint16_t> CQueryTypeModel::TickedCodes() const {
    std::vector<uint16_t> codes;
    for (const auto& group : groups_)
        for (const TypeRow& row : group)
            if (row.ticked) codes.push_back(row.type->code);
    return codes;
}

}  // namespace vexor::app
