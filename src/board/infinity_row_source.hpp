#pragma once
#include <vector>

#include "data/tables/infinity_stage_data.hpp"

// The infinity maps an infinity play brings its rows in from. The rows must outlive the play.
class InfinityRowSource {
public:
    virtual ~InfinityRowSource() = default;
    // Every infinity row, in table order.
    virtual std::vector<InfinityStageData*> AllRows() = 0;
    // The rows whose turn range holds a zero-based turn.
    virtual std::vector<InfinityStageData*> RowsAtTurn(int zeroBasedTurn) = 0;
};

// The infinity rows of the data manager's table (their maps are loaded by the controller).
class DataManagerInfinityRows : public InfinityRowSource {
public:
    std::vector<InfinityStageData*> AllRows() override;
    std::vector<InfinityStageData*> RowsAtTurn(int zeroBasedTurn) override;
};
