namespace engine { class Engine; void bootGallery(Engine&) {} }
