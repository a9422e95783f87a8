/*
 * Ties scene objects to Box2D bodies. A Rigidbody2D makes its body from the object's pose and
 * leaves its own address in the body's user data; PhysicsWorld::Step advances the world, then
 * follows that address back to WritePose. After construction the pose flows only from body to
 * object, so a position set on the object by hand is overwritten by the next step. Box2D's radians
 * are turned into degrees, and back, at this border.
 */
#include "engine/Physics2D.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"

#include <box2d/box2d.h>
#include <cmath>
#include <numbers>

namespace tovi {
namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

} // namespace

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float deltaTime) {
    // With no time passed the world is left alone, so forces already applied stay on their bodies
    // until a step does run.
    if (deltaTime <= 0 || world_->GetBodyCount() == 0) {
        return;
    }
    // 8 velocity and 3 position iterations for the constraint solver.
    world_->Step(deltaTime, 8, 3);
    for (b2Body* body = world_->GetBodyList(); body != nullptr; body = body->GetNext()) {
        auto* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        // A body made directly through world() may carry no component.
        if (rigidbody != nullptr) {
            rigidbody->WritePose();
        }
    }
}

int PhysicsWorld::bodyCount() const {
    return world_->GetBodyCount();
}

Vector2 Physics2D::gravity() {
    const b2Vec2 g = Engine::Get().physics().world().GetGravity();
    return {g.x, g.y};
}

void Physics2D::SetGravity(Vector2 gravity) {
    Engine::Get().physics().world().SetGravity(b2Vec2(gravity.x, gravity.y));
}

Rigidbody2D::Rigidbody2D() {
    SceneObject& owner = object();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    const Vector3 position = owner.position();
    def.position.Set(position.x, position.y);
    def.angle = owner.rotation() / kDegreesPerRadian;
    def.angularDamping = 0.05f;
    // Step casts this back, so the component must stay at this address while the body exists.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = Engine::Get().physics().world().CreateBody(&def);
    // Without shapes Box2D leaves the body unable to turn; give it the inertia of a flat plate of
    // the drawn size (a unit square when nothing is drawn), mass 1.
    float width = 1;
    float height = 1;
    // A drawn size of 2 x 1 gives an inertia of (4 + 1) / 12, about 0.417; the unit square gives
    // 0.167. The size is read once, so a later change of sprite or scale leaves the inertia as it
    // is.
    if (const auto* renderer = owner.GetComponent<SpriteRenderer>();
        renderer != nullptr && renderer->sprite) {
        const Vector2 size = renderer->sprite->size();
        const Vector3 scale = owner.lossyScale();
        width = size.x * scale.x;
        height = size.y * scale.y;
    }
    b2MassData mass;
    mass.mass = 1;
    mass.center.SetZero();
    // The floor keeps a sprite scaled to nothing able to turn, since Box2D takes zero inertia as
    // no rotation.
    mass.I = std::max((width * width + height * height) / 12.0f, 1e-4f);
    body_->SetMassData(&mass);
}

// The world owns the body's memory, so it must still exist here.
Rigidbody2D::~Rigidbody2D() {
    if (body_ != nullptr) {
        body_->GetWorld()->DestroyBody(body_);
    }
}

// An impulse of 5 on mass 1 changes the velocity by 5 at once; a force of 5 acts during the next
// step, adding 0.1 over 0.02 s. The true wakes a sleeping body.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    const b2Vec2 f(force.x, force.y);
    if (mode == ForceMode2D::Impulse) {
        body_->ApplyLinearImpulseToCenter(f, true);
    } else {
        body_->ApplyForceToCenter(f, true);
    }
}

void Rigidbody2D::AddRelativeForce(Vector2 force, ForceMode2D mode) {
    // Rotates without translating: at 90 degrees, (1, 0) becomes (0, 1).
    const b2Vec2 world = body_->GetWorldVector(b2Vec2(force.x, force.y));
    AddForce({world.x, world.y}, mode);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (mode == ForceMode2D::Impulse) {
        body_->ApplyAngularImpulse(torque, true);
    } else {
        body_->ApplyTorque(torque, true);
    }
}

Vector2 Rigidbody2D::velocity() const {
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

float Rigidbody2D::angularVelocity() const {
    return body_->GetAngularVelocity() * kDegreesPerRadian;
}

float Rigidbody2D::mass() const {
    return body_->GetMass();
}

float Rigidbody2D::gravityScale() const {
    return body_->GetGravityScale();
}

void Rigidbody2D::SetGravityScale(float scale) {
    body_->SetGravityScale(scale);
}

void Rigidbody2D::WritePose() {
    SceneObject& owner = object();
    const b2Vec2 p = body_->GetPosition();
    // Box2D knows no depth, so the object keeps its own z.
    owner.SetPosition({p.x, p.y, owner.position().z});
    owner.SetRotation(body_->GetAngle() * kDegreesPerRadian);
}

} // namespace tovi
