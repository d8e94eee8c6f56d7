#pragma once
// The SDK's state for the whole process in one object: each static facade keeps its fields in a record held
// here, and the engine's reset puts every record back to its state of first use with one call. Records are
// made on first use and stay where they are until the program ends, so a facade keeps a reference to its
// own and reads it without a lock (the log gate does, on every call).
#include <memory>
#include <mutex>
#include <vector>

namespace Quillfen {

class SdkRuntime {
  public:
    // The record of type T, made on first use. T has a Reset() that returns it to its first-use state.
    template <class T> static T& Get() {
        static T& record = Instance().Make<T>();
        return record;
    }
    // Every record back to its first-use state, the last made first.
    static void Reset();

  private:
    struct Record {
        virtual ~Record() = default;
        virtual void Reset() = 0;
    };
    template <class T> struct Holder : Record {
        T value;
        void Reset() override { value.Reset(); }
    };
    static SdkRuntime& Instance();
    template <class T> T& Make() {
        std::lock_guard lock(_mutex);
        auto holder = std::make_unique<Holder<T>>();
        T& value = holder->value;
        _records.push_back(std::move(holder));
        return value;
    }

    std::mutex _mutex;
    std::vector<std::unique_ptr<Record>> _records;
};

} // namespace Quillfen
