/*
 * Hands out the infinity rows of the data manager's table as pointers, not copies; AllRows skips
 * empty entries and returns an empty list when the table has no DataArray.
 */
#include "board/infinity_row_source.hpp"

#include "data/data_manager.hpp"

std::vector<InfinityStageData*> DataManagerInfinityRows::AllRows() {
    std::vector<InfinityStageData*> out;
    auto& table = DataManager::Instance()->RawInfinityStageDataCollection;
    if (!table.DataArray) return out;
    for (auto& row : *table.DataArray)
        if (row) out.push_back(&*row);
    return out;
}

std::vector<InfinityStageData*> DataManagerInfinityRows::RowsAtTurn(int zeroBasedTurn) {
    return DataManager::Instance()->RawInfinityStageDataCollection.RowsAtTurn(zeroBasedTurn);
}
