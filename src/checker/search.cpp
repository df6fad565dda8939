/*
 * Searches breadth first for short ways to hole the ball. At each level every direction and power
 * is rolled from every position of the frontier, by a pool of threads or by the caller's own roll
 * function. The results are then read in one fixed order on the calling thread, so the thread
 * count does not affect which finding comes first. Balls that stop in an unvisited grid cell
 * become new positions, and a capped, spread-out choice of them forms the next frontier. Kept
 * positions store the index of their parent, from which the strokes leading to a finding are
 * rebuilt.
 */
#include "checker/search.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <utility>

#include "game/game_state.h"

namespace kuoppala::checker {

namespace {

// Positions kept for the next stroke are spread over squares of this size.
constexpr int spread_px = 20;

struct Node {
    float x = 0;
    float y = 0;
    int parent = -1;  // index into the node list; -1 for the start
    Stroke stroke;    // the stroke from the parent that stopped here
};

std::vector<Stroke> path_to(const std::vector<Node>& nodes, int node) {
    std::vector<Stroke> strokes;
    // The start has parent -1, so it ends the walk and adds no stroke; its own path is empty.
    // Strokes are gathered last to first, hence the reversal.
    for (int n = node; nodes[n].parent >= 0; n = nodes[n].parent)
        strokes.push_back(nodes[n].stroke);
    std::reverse(strokes.begin(), strokes.end());
    return strokes;
}

// Rolls every stroke from every position of `frontier`; results[f * strokes_per_position + s].
// One job is one stroke from every position, so its steps are worked out once.
std::vector<StrokeResult> roll_all(const CourseView& view, const std::vector<Node>& nodes,
                                   const std::vector<int>& frontier, int threads) {
    std::vector<StrokeResult> results(frontier.size() * strokes_per_position);
    std::atomic<int> next{0};
    auto work = [&] {
        StrokeSteps steps;
        // The atomic counter gives each stroke index to exactly one thread, and each index has its
        // own slots in the presized results, so the writes need no lock.
        for (int s = next++; s < strokes_per_position; s = next++) {
            const Stroke stroke = stroke_of_index(s);
            make_stroke_steps(stroke.aim_angle, stroke.power, steps);
            for (std::size_t f = 0; f < frontier.size(); ++f) {
                const Node& from = nodes[frontier[f]];
                results[f * strokes_per_position + s] = roll_steps(view, from.x, from.y, steps);
            }
        }
    };
    // The calling thread works too, so only count - 1 threads are started. With one thread the
    // pool stays empty and everything runs right here.
    const int count = std::min(threads, strokes_per_position);
    std::vector<std::thread> pool;
    for (int t = 1; t < count; ++t) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    return results;
}

// Picks at most `cap` of the new positions, spread over the course: one from each square of
// spread_px in turn, in the order they were found.
std::vector<Node> spread_out(const std::vector<Node>& found, int cap) {
    if (int(found.size()) <= cap) return found;
    std::map<std::pair<int, int>, std::vector<int>> squares;
    for (int i = 0; i < int(found.size()); ++i) {
        const int sx = int(std::floor(found[i].x)) / spread_px;
        const int sy = int(std::floor(found[i].y)) / spread_px;
        squares[{sy, sx}].push_back(i);
    }
    std::vector<int> chosen;
    // With cap 3 and squares holding {0, 1, 2} and {3}, round 0 takes 0 and 3, round 1 takes 1,
    // and the cap ends it. A crowded square thus cannot push out a lone position elsewhere.
    for (std::size_t round = 0; int(chosen.size()) < cap; ++round) {
        bool any = false;
        for (const auto& [square, members] : squares) {
            if (round >= members.size()) continue;
            any = true;
            chosen.push_back(members[round]);
            if (int(chosen.size()) == cap) break;
        }
        if (!any) break;
    }
    // Back to the order of finding, since the choice above went square by square.
    std::sort(chosen.begin(), chosen.end());
    std::vector<Node> kept;
    for (int i : chosen) kept.push_back(found[i]);
    return kept;
}

}  // namespace

// `out` needs room for from.size() x (last - first) results. For strokes 20 to 39 the width is 20,
// so stroke 25 from position 2 lands at 2 x 20 + 5 = 45.
void roll_strokes(const CourseView& view, const std::vector<TrackPoint>& from, int first, int last,
                  StrokeResult* out) {
    StrokeSteps steps;
    const std::size_t width = std::size_t(last - first);
    for (int s = first; s < last; ++s) {
        const Stroke stroke = stroke_of_index(s);
        make_stroke_steps(stroke.aim_angle, stroke.power, steps);
        for (std::size_t f = 0; f < from.size(); ++f)
            out[f * width + std::size_t(s - first)] = roll_steps(view, from[f].x, from[f].y, steps);
    }
}

Stroke stroke_of_index(int index) {
    // Powers vary fastest: index 47 gives 47 / 20 = 2, so 10 degrees, and 47 % 20 + 1 = power 8.
    // The integer division must come before the multiplication by 5.
    return {float(index / powers * 5), float(index % powers + 1)};
}

int SearchResult::fewest_strokes() const {
    const HoleFinding* best = best_hole();
    return best ? best->fewest_strokes : 0;
}

// Holes with 0 strokes were not found and are skipped; on a tie the earlier hole wins. The pointer
// leads into `holes`, so it is valid only while this result and its list stay unchanged.
const HoleFinding* SearchResult::best_hole() const {
    const HoleFinding* best = nullptr;
    for (const auto& hole : holes)
        if (hole.fewest_strokes > 0 && (!best || hole.fewest_strokes < best->fewest_strokes))
            best = &hole;
    return best;
}

int usable_cpus() {
#ifdef __EMSCRIPTEN__
    return 1;  // a browser worker has one thread
#else
    // The CPUs this process may run on (taskset, a container's share), not all that are online.
    cpu_set_t* set = CPU_ALLOC(CPU_SETSIZE * 8);
    // The call fails when the mask is smaller than the kernel's own, so the set is made larger
    // than the default. On failure the count stays 0 and the hardware's figure is used, which may
    // itself be 0, hence the minimum of 1.
    const std::size_t size = CPU_ALLOC_SIZE(CPU_SETSIZE * 8);
    int count = 0;
    if (set && ::sched_getaffinity(0, size, set) == 0) count = CPU_COUNT_S(size, set);
    if (set) CPU_FREE(set);
    if (count > 0) return count;
    return int(std::max(1u, std::thread::hardware_concurrency()));
#endif
}

SearchResult search_course(const CourseView& view, const SearchOptions& options) {
    SearchResult result;
    result.holes.resize(view.holes.size());
    result.waters.resize(view.waters.size());
    int threads = options.threads;
    if (threads <= 0) threads = usable_cpus();

    const int grid = std::max(1, options.grid_px);
    // The extra column holds the remainder of the division: with a grid of 3, 640 / 3 = 213, and x
    // = 639 falls in column 213, the 214th.
    const int grid_columns = 640 / grid + 1;
    std::vector<std::uint8_t> visited(std::size_t(grid_columns) * (course_rows / grid + 1), 0);
    auto cell = [&](float x, float y) {
        return std::size_t(int(std::floor(y)) / grid) * grid_columns +
               std::size_t(int(std::floor(x)) / grid);
    };

    std::vector<Node> nodes{Node{start_x, start_y, -1, {}}};
    visited[cell(start_x, start_y)] = 1;
    std::vector<int> frontier{0};
    // All frontier positions are stroke - 1 strokes from the start, so a hole first met here gets
    // the lowest count among the paths explored.
    for (int stroke = 1; stroke <= options.max_strokes && !frontier.empty(); ++stroke) {
        if (options.on_stroke) options.on_stroke(stroke, int(frontier.size()));
        std::vector<StrokeResult> results;
        if (options.roll) {
            std::vector<TrackPoint> from;
            for (int f : frontier) from.push_back({nodes[f].x, nodes[f].y});
            results.resize(frontier.size() * strokes_per_position);
            options.roll(from, results);
        } else {
            results = roll_all(view, nodes, frontier, threads);
        }
        result.deepest_stroke = stroke;
        result.positions_expanded += int(frontier.size());
        std::vector<Node> found;
        for (std::size_t f = 0; f < frontier.size(); ++f) {
            for (int s = 0; s < strokes_per_position; ++s) {
                const StrokeResult& r = results[f * strokes_per_position + s];
                ++result.strokes_rolled;
                switch (r.end) {
                    case StrokeEnd::escaped:
                        // Every escape is counted, but only the first keeps its path. That path
                        // ends at the position rolled from, so the escaping stroke is added after
                        // it.
                        if (result.escapes++ == 0) {
                            result.first_escape = Escape{path_to(nodes, frontier[f]), r};
                            result.first_escape->strokes.push_back(stroke_of_index(s));
                        }
                        break;
                    case StrokeEnd::holed: {
                        HoleFinding& hole = result.holes[r.area];
                        if (hole.fewest_strokes == 0) {
                            hole.fewest_strokes = stroke;
                            hole.strokes = path_to(nodes, frontier[f]);
                            hole.strokes.push_back(stroke_of_index(s));
                        }
                        break;
                    }
                    case StrokeEnd::water:
                        ++result.waters[r.area].all;
                        if (stroke == 1) {
                            ++result.waters[r.area].from_start;
                            result.water_from_start.push_back({r.x, r.y});
                        }
                        break;
                    case StrokeEnd::stopped: {
                        // With a grid of 2, (10.2, 5.9) and (11.8, 4.1) share column 5, row 2, and
                        // only the first is kept. The cell is marked even if the cap later drops
                        // the position, so later strokes stopping there are not taken up either.
                        const std::size_t c = cell(r.x, r.y);
                        if (visited[c]) break;
                        visited[c] = 1;
                        found.push_back(Node{r.x, r.y, frontier[f], stroke_of_index(s)});
                        break;
                    }
                }
            }
        }
        result.positions_reached += int(found.size());
        // A course with no holes counts as all found, so its search ends once min_strokes is
        // reached.
        const bool all_found = std::all_of(result.holes.begin(), result.holes.end(),
                                           [](const HoleFinding& h) { return h.fewest_strokes; });
        if (all_found && stroke >= options.min_strokes) break;
        frontier.clear();
        for (const Node& node : spread_out(found, options.positions_per_stroke)) {
            // The index is taken before the node is appended, so it is the node's own. Nodes are
            // only ever appended, which keeps the parent indices valid.
            frontier.push_back(int(nodes.size()));
            nodes.push_back(node);
        }
    }
    return result;
}

}  // namespace kuoppala::checker
