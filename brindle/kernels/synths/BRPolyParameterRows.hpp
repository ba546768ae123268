#pragma once
// Parameter tables joined at compile time: a member's rows follow the shared ones.
#include <array>
#include <cstddef>

#include "brindle/kernels/synths/BRPolyphonicKernel.hpp"

template <std::size_t A, std::size_t B>
constexpr std::array<BRPolyParameter, A + B> BRJoinRows(const std::array<BRPolyParameter, A>& first,
                                                        const std::array<BRPolyParameter, B>& second) {
    std::array<BRPolyParameter, A + B> rows{};
    for (std::size_t i = 0; i < A; ++i) rows[i] = first[i];
    for (std::size_t i = 0; i < B; ++i) rows[A + i] = second[i];
    return rows;
}

// A row whose direct setter holds the same range as the tree and ramp paths.
constexpr BRPolyParameter BRPolyRow(const char* identifier, const char* name, AUParameterAddress address,
                                    AUValue treeMin, AUValue treeMax, AudioUnitParameterUnit unit,
                                    AudioUnitParameterOptions flags, AUValue initial, AUValue kernelMin,
                                    AUValue kernelMax) {
    return {identifier, name, address, treeMin, treeMax, unit, flags, initial, kernelMin, kernelMax, kernelMin, kernelMax};
}
