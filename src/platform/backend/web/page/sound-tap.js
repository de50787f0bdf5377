// Browsers start Web Audio only after a gesture, and only some events count:
// a touch counts when it ends, not when it starts, so the resume that SDL
// hooks on touchstart never starts the sound on a phone. While the game's
// audio context waits for a gesture the page asks for a tap; every tap, click
// or key resumes it. The overlay lets touches through: a tap is also the
// game's touch.
(function () {
  var overlay = document.getElementById('sound-tap');
  if (!overlay) return;
  function context() { return Module['SDL2'] && Module['SDL2'].audioContext; }
  function waiting(ctx) { return !!ctx && (ctx.state === 'suspended' || ctx.state === 'interrupted'); }
  var watched = null;
  function update() {
    var ctx = context();
    // SDL makes a new context when it opens the device again.
    if (ctx && ctx !== watched) {
      watched = ctx;
      ctx.addEventListener('statechange', update);
    }
    overlay.hidden = !waiting(ctx) || !!window.catgameFailed;
  }
  function resume() {
    var ctx = context();
    if (waiting(ctx)) ctx.resume().then(update, function () {});
  }
  ['pointerup', 'touchend', 'mousedown', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resume, { capture: true, passive: true });
  });
  setInterval(update, 250);
})();
