#pragma once
// The store's in-app review service: a client requests a review flow, then launches it with the review
// info the request returned. Both are operations that complete later, on the main thread.
#include <cstdint>
#include <memory>

namespace kw {

struct ReviewInfo {
    std::uint64_t id = 0;
};

class ReviewOperation {
  public:
    virtual ~ReviewOperation() = default;
    virtual bool IsDone() const = 0;
    // 0 means no error; read once done.
    virtual int ErrorCode() const = 0;
    // What a completed request hands to the launch.
    virtual ReviewInfo Info() const = 0;
};

class IReviewClient {
  public:
    virtual ~IReviewClient() = default;
    virtual std::shared_ptr<const ReviewOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class IReviewService {
  public:
    virtual ~IReviewService() = default;
    virtual std::shared_ptr<IReviewClient> CreateClient() = 0;
};

} // namespace kw
