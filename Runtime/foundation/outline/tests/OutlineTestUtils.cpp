#include "Runtime/foundation/outline/tests/OutlineTestUtils.h"

PixelBlock MakePixels(const std::vector<std::string>& rows)
{
    PixelBlock block;
    block.height = static_cast<int>(rows.size());
    block.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows)
        for (char c : row)
            block.pixels.push_back(c == '#' ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(255, 255, 255, 0));
    return block;
}

double SignedArea(const OutlinePointArray& points)
{
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % points.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    return sum * 0.5;
}

int WindingNumber(const OutlinePointArray& points, double x, double y)
{
    int winding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % points.size()];
        double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y && b.y > y && side > 0)
            ++winding;
        else if (a.y > y && b.y <= y && side < 0)
            --winding;
    }
    return winding;
}

OutlinePointArray MakePoints(const std::vector<std::pair<float, float>>& xy)
{
    OutlinePointArray points(kMemLabelDefault);
    for (const auto& p : xy)
        points.push_back(OutlinePoint(p.first, p.second));
    return points;
}
