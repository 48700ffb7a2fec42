// Every page counts the releases of the pointer it takes, before any of its
// own handlers can stop them: the engine asks window.__orbentaTapsTaken until
// the page has taken every tap it was given (WebKitPage::confirmInput).
(function(){
  var taken = 0;
  window.addEventListener('mouseup', function() { taken++; }, true);
  Object.defineProperty(window, '__orbentaTapsTaken', { get: function() { return taken; } });
})();
