/*
 * Ties component names in templates to the play field's classes and says which template fields
 * fill which members. RegisterPlayFieldComponents must run before a template using these names is
 * loaded. Each registration pairs a name with a function that receives the component and its
 * fields; the note types share BindNote for what they have in common. Pointers to other objects go
 * through Reference, plain values through Read.
 */
#include "gameplay/PlayFieldComponents.h"

#include "assets/ComponentRegistry.h"
#include "assets/Template.h"
#include "engine/Camera.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameRoot.h"
#include "gameplay/LongNoteEntity.h"
#include "gameplay/NoteEntities.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "ui/RectTransform.h"

namespace DemoLogic {

namespace {

// A template rather than a function on BaseEntity, so that an instance such as
// BindNote<CoinEntity> can be passed directly as the binder of its type.
template <class T>
void BindNote(T& note, engine::TemplateFields& f) {
    f.Reference("SpriteRenderer", note.SpriteRenderer);
    // A note's own transform, which its falling code moves.
    f.Reference("tran", note.tran);
    f.Read("mSprite", note.mSprite);
    f.Read("mSprite_DropOut", note.mSprite_DropOut);
    // The catch distances are set per template, so note kinds can differ in how near a cat must
    // be.
    f.Read("mTargetDisX", note.mTargetDisX);
    f.Read("mTargetDisY", note.mTargetDisY);
}

}  // namespace

void RegisterPlayFieldComponents() {
    using engine::ComponentRegistry;
    using engine::TemplateFields;
    // The engine's own components come first, since play field templates also refer to things such
    // as renderers and transforms.
    engine::RegisterBuiltinComponents();
    // The quoted names are the link to the template data: renaming a member in C++ is harmless,
    // while changing a string cuts it off from its field. RunStartUp and FollowAudio are not
    // bound, so templates cannot change them.
    ComponentRegistry::Register<GameRoot>("GameRoot", [](GameRoot& c, TemplateFields& f) {
        f.Read("isDebug", c.isDebug);
        f.Read("isShowFps", c.isShowFps);
        f.Reference("ActorCtrl", c.ActorCtrl);
        f.Reference("EntityCtrl", c.EntityCtrl);
        f.Reference("BgGameObject", c.BgGameObject);
        f.Reference("BlackBackground", c.BlackBackground);
    });
    ComponentRegistry::Register<EntityCtrl>("EntityCtrl", [](EntityCtrl& c, TemplateFields& f) {
        f.Read("CoinDistance", c.CoinDistance);
        f.Read("m_BreveEntityObj", c.m_BreveEntityObj);
        f.Read("m_LongNoteEntityObj", c.m_LongNoteEntityObj);
        f.Read("m_LongNotePartEntityObj", c.m_LongNotePartEntityObj);
        f.Read("m_StressNoteEntityObj", c.m_StressNoteEntityObj);
        f.Read("m_StarEntityObj", c.m_StarEntityObj);
        f.Read("m_CoinEntityObj", c.m_CoinEntityObj);
        f.Read("m_EndEntityObj", c.m_EndEntityObj);
        f.Read("m_StartCoinEntityObj", c.m_StartCoinEntityObj);
    });
    // One class serves three foods, told apart by these two flags; they are read here because
    // BindNote covers only the fields all notes have.
    ComponentRegistry::Register<BreveEntity>("BreveEntity", [](BreveEntity& c, TemplateFields& f) {
        BindNote(c, f);
        f.Read("IsStress", c.IsStress);
        f.Read("IsStar", c.IsStar);
    });
    // Coins, both markers and the segments add no fields of their own, so the shared binder is
    // enough.
    ComponentRegistry::Register<CoinEntity>("CoinEntity", BindNote<CoinEntity>);
    ComponentRegistry::Register<StartCoinEntity>("StartCoinEntity", BindNote<StartCoinEntity>);
    ComponentRegistry::Register<EndEntity>("EndEntity", BindNote<EndEntity>);
    ComponentRegistry::Register<LongNotePartEntity>("LongNotePartEntity",
                                                    BindNote<LongNotePartEntity>);
    // The long food is no BaseEntity and has no sprite of its own, so it cannot use BindNote. Its
    // tran may stay null, as Tran() then falls back to the component's transform.
    ComponentRegistry::Register<LongNoteEntity>("LongNoteEntity",
                                                [](LongNoteEntity& c, TemplateFields& f) {
                                                    f.Reference("tran", c.tran);
                                                    // The divisor of the segment score: raising it from
                                                    // 120 to 240 halves what each segment gives.
                                                    f.Read("m_StandardCutNum", c.m_StandardCutNum);
                                                });
    // The camera and the two current actors are links to other objects, while the reborn positions
    // and the interval are plain values.
    ComponentRegistry::Register<ActorCtrl>("ActorCtrl", [](ActorCtrl& c, TemplateFields& f) {
        f.Reference("MainCamera", c.MainCamera);
        f.Reference("m_CurActor_Right", c.m_CurActor_Right);
        f.Reference("m_CurActor_Left", c.m_CurActor_Left);
        f.Read("RebornPos_Right", c.RebornPos_Right);
        f.Read("RebornPos_Left", c.RebornPos_Left);
        f.Read("m_TimeInterval", c.m_TimeInterval);
    });
    ComponentRegistry::Register<Actor>("Actor", [](Actor& c, TemplateFields& f) {
        f.Reference("m_StarEatFx", c.m_StarEatFx);
        f.Reference("m_Actor", c.m_Actor);
        f.Reference("m_EatFx", c.m_EatFx);
    });
    // The two images are links; the start type, AdScenes and LogEvent are read as values, so each
    // template can carry its own.
    ComponentRegistry::Register<CheckStartInput>("CheckStartInput",
                                                 [](CheckStartInput& c, TemplateFields& f) {
                                                     f.Read("CheckStartType", c.CheckStartType);
                                                     f.Read("AdScenes", c.AdScenes);
                                                     f.Read("LogEvent", c.LogEvent);
                                                     f.Reference("Image_Lf", c.Image_Lf);
                                                     f.Reference("Image_Rt", c.Image_Rt);
                                                 });
}

}  // namespace DemoLogic
