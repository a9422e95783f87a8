// 2D physics over Box2D: a rigid body component with the engine's default settings (mass 1, no
// shapes, so bodies never collide, gravity -9.81 units/s^2 down) whose pose is written back to its
// object after every physics step. The world is made when the first body is.
#pragma once

#include "engine/Component.hpp"
#include "engine/Vector.hpp"

#include <memory>

class b2Body;
class b2World;

namespace tovi {

enum class ForceMode2D { Force, Impulse };

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Physics step: advances every body by the frame's scaled time and writes the poses back.
    void Step(float deltaTime);
    b2World& world() { return *world_; }
    int bodyCount() const;

private:
    std::unique_ptr<b2World> world_;
};

class Physics2D {
public:
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
};

class Rigidbody2D final : public Component {
public:
    // Takes the object's world position and rotation as the body's starting pose.
    Rigidbody2D();
    ~Rigidbody2D() override;

    // In world axes.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    // In the body's own axes (rotated by its current angle).
    void AddRelativeForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    // Counter-clockwise positive.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    Vector2 velocity() const;
    // Degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    float mass() const;
    float gravityScale() const;
    void SetGravityScale(float scale);

    // The physics step: the object takes the body's pose.
    void WritePose();

private:
    b2Body* body_{nullptr};
};

} // namespace tovi
