// An OpenGL ES 3.0 context, or a desktop GL 3.3 core one where ES is not offered, as the window
// (SDL's) or the headless pictures (EGL on Mesa's surfaceless platform) make it. It keeps what
// every renderer on it shares: the compiled programs and the working images' processor, which
// is the current one (ImageProcessor::Current) while the context lives.
//
// The header names no GL type, so the window's code can hold a context without including GL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tovi {

enum class GlApi : uint8_t { Es3, DesktopCore };

class GlPrograms;
class GlProcessor;

class GlContext {
public:
    virtual ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes the context current on the calling thread; cheap when it already is. The one current
    // before (of either kind) is let go first, as a thread holds one at a time.
    void MakeCurrent();
    // Lets go of the thread's current context, if it is one of these.
    static void ReleaseCurrent();
    // Current on the calling thread.
    bool isCurrent() const;

    // A thread that keeps the context current between the frames it draws (the window's render
    // thread). Another thread that makes the context current first has it hand the context over
    // (Lend waits until it draws nothing, and lets go), and lets go of it before it hands that
    // thread more work. Set and cleared while that thread does not run.
    class Keeper {
    public:
        virtual ~Keeper() = default;
        virtual bool onItsThread() const = 0;
        virtual void Lend() = 0;
    };
    void SetKeeper(Keeper* keeper) { keeper_ = keeper; }

    GlApi api() const { return api_; }
    // "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe (LLVM 15.0.6, 256 bits))".
    const std::string& description() const { return description_; }
    int maxTextureSize() const { return maxTextureSize_; }
    // Float working images can be drawn into (else they are 8-bit), and sampled linearly.
    bool floatTargets() const { return floatTargets_; }
    bool floatFiltering() const { return floatFiltering_; }

    GlPrograms& programs() { return *programs_; }
    GlProcessor& processor() { return *processor_; }
    const std::shared_ptr<GlProcessor>& sharedProcessor() const { return processor_; }

    // Whether GL objects made on the context may still be deleted: false once it is gone.
    std::shared_ptr<const bool> alive() const { return alive_; }

protected:
    GlContext();
    // The context becomes current on the calling thread / none does.
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    // A context made current by its own making is the current one.
    void Adopt();
    // Once the context is current for the first time: reads what it offers and makes the
    // shared objects. Raises GlError when it lacks what drawing needs.
    void Initialise(GlApi api);
    // Before the context goes: frees the shared objects while it is still current.
    void Release();

private:
    GlApi api_{GlApi::Es3};
    std::string description_;
    int maxTextureSize_{2048};
    bool floatTargets_{false};
    bool floatFiltering_{false};
    std::unique_ptr<GlPrograms> programs_;
    // Shared with the working images it made, which may outlive the context (then doing nothing).
    std::shared_ptr<GlProcessor> processor_;
    std::shared_ptr<bool> alive_{std::make_shared<bool>(true)};
    Keeper* keeper_{nullptr};
};

} // namespace tovi
